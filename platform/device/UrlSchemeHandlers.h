#pragma once

#include <QString>

#include <functional>

// The desktop's registry of URL-scheme handlers (the one xdg-open reads: mimeapps.list under the XDG
// config folders and the .desktop files under the XDG data folders). Locations are handed over exactly
// as the page wrote them, never normalised, so "tel://10086" stays a telephone number.
class UrlSchemeHandlers {
public:
    // Whether the text is a valid location whose scheme has a default handler.
    static bool canOpen(const QString &location);
    // Launches the scheme's default handler with the location; false when nothing could open it.
    static bool open(const QString &location, QString *error = nullptr);

    // Hears every location handed to open(), whether or not a handler takes it (test automation
    // records them); an empty observer removes it. Main thread only.
    using Observer = std::function<void(const QString &location)>;
    static void setObserver(Observer observer);
};
