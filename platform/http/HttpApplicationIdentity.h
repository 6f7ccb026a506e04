#pragma once

#include <QString>

// The application values the "User-Agent" header names. They come from the application folder's
// Info.plist unless set otherwise; a folder without one gives the Qt application name and version.
struct HttpApplicationIdentity {
    QString executableName;
    QString bundleIdentifier;
    QString shortVersion;
    QString buildVersion;

    static HttpApplicationIdentity current();
    // Overrides the Info.plist values; an empty identity goes back to them.
    static void setCurrent(const HttpApplicationIdentity &identity);
};
