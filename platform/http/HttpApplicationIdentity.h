#pragma once

#include <QString>

// The application values the "User-Agent" header names. Whoever reads the application's
// Info.plist sets them at start; until then the Qt application name and version stand in.
struct HttpApplicationIdentity {
    QString executableName;
    QString bundleIdentifier;
    QString shortVersion;
    QString buildVersion;

    static HttpApplicationIdentity current();
    static void setCurrent(const HttpApplicationIdentity &identity);
};
