#pragma once

#include <QString>

// The desktop's registry of URL-scheme handlers (the one xdg-open reads: mimeapps.list under the XDG
// config folders and the .desktop files under the XDG data folders). Locations are handed over exactly
// as the page wrote them, never normalised, so "tel://10086" stays a telephone number.
class UrlSchemeHandlers {
public:
    // Whether the text is a valid location whose scheme has a default handler.
    static bool canOpen(const QString &location);
    // Launches the scheme's default handler with the location; false when nothing could open it.
    // Announced to OutgoingActivity first, whether or not a handler takes it.
    static bool open(const QString &location, QString *error = nullptr);
};
