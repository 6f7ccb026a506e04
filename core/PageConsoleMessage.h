#pragma once

#include "core/Log.h"

#include <QString>

#include <functional>

// A page's console message as a log entry. The bridge script's console hook puts its caller's
// place before the text, between two invisible separators (U+2063); the engine's own place is
// used for the rest (uncaught errors, messages from before the hook).
class PageConsoleMessage {
public:
    static constexpr QChar placeSeparator = QChar(0x2063);

    // The text as the page wrote it and where the call was (source "" and line 0 when unknown).
    struct Parts {
        QString text;
        QString source;
        int line = 0;
    };
    static Parts parts(const QString &message, int lineNumber, const QString &sourceId);

    // level: the engine's (0 information, 1 warning, 2 error). Places inside wwwDir are shown
    // relative to it.
    static Log::Entry entry(int level, const QString &message, int lineNumber, const QString &sourceId,
                            const QString &wwwDir);
    // Console messages that begin with the prefix are a channel of the application's own (a script
    // it put in the page), not the page's words: they go to the receiver, never to the log.
    using Receiver = std::function<void(const QString &rest)>;
    static int addClaim(const QString &prefix, Receiver receiver);
    static void removeClaim(int id);
    static bool isClaimed(const QString &message);
    // Hands a claimed message to its receiver; false when none claims it.
    static bool deliverClaimed(const QString &message);
    // A location as page lines name it: a file inside wwwDir relative to it, anything else whole.
    static QString shortPlace(const QString &source, const QString &wwwDir);
};
