#pragma once

#include "app/automation/NetworkAnswer.h"
#include "app/automation/RequestMembers.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <optional>

// A rule for native requests: the locations and method it matches, how many times, and what it
// does with them (answer as a server, fail as a network, or hold for the test).
struct NetworkRoute {
    enum class Kind { Respond, Abort, Hold };

    int id = 0;
    QString url;
    QRegularExpression pattern;
    // A glob without "?" is matched against the location without its query and fragment.
    bool withoutQuery = false;
    QString method;
    // Matches left; none: no limit.
    std::optional<int> timesLeft;
    Kind kind = Kind::Respond;
    NetworkAnswer answer;
    QString abortReason;

    // The route that a POST /route body names, its members checked by the schema; nothing, with the
    // error set, when its pattern is malformed or its response cannot be made.
    static std::optional<NetworkRoute> read(const RequestMembers &members, QString *error);
    // A regular expression is written /source/ or /source/i; anything else is a glob, where "**"
    // matches any text and "*" any text without "/".
    static std::optional<QRegularExpression> patternOf(const QString &url, QString *error);

    bool matches(const QByteArray &requestMethod, const QUrl &location) const;
    QJsonObject toJson() const;
};
