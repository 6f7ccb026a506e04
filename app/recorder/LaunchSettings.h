#pragma once

#include <QString>

// How the recorded session was launched, so that the replay starts the same way. Empty members
// were not given and are left out.
struct LaunchSettings {
    QString appDir;
    QString device;
    QString startPage;
    QString location;
    QString camera;
    // "chromium" when the pages ran on the Chromium engine.
    QString engine;
};
