#pragma once

#include "core/Log.h"

#include <QString>

// A page's console message as a log entry. The bridge script's console hook puts its caller's
// place before the text, between two invisible separators (U+2063); the engine's own place is
// used for the rest (uncaught errors, messages from before the hook).
class PageConsoleMessage {
public:
    static constexpr QChar placeSeparator = QChar(0x2063);

    // level: the engine's (0 information, 1 warning, 2 error). Places inside wwwDir are shown
    // relative to it.
    static Log::Entry entry(int level, const QString &message, int lineNumber, const QString &sourceId,
                            const QString &wwwDir);
    // A location as page lines name it: a file inside wwwDir relative to it, anything else whole.
    static QString shortPlace(const QString &source, const QString &wwwDir);
};
