#pragma once

#include <QJsonObject>
#include <QString>

// The page's console calls and uncaught exceptions, as Chromium tells them over the DevTools protocol,
// in the words and levels the other engine gives its console messages.
class ChromiumConsole {
public:
    struct Message {
        int level;
        QString text;
        int lineNumber;
        QString sourceId;
    };

    // A Runtime.consoleAPICalled event's parameters.
    static Message fromConsoleCall(const QJsonObject &params);
    // A Runtime.exceptionThrown event's exceptionDetails.
    static Message fromException(const QJsonObject &details);
};
