#pragma once

#include "app/automation/RequestMembers.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// A response a test gives in place of a server: status, headers, the body (text, base64 or a
// file's bytes, read when the answer is given) and a delay before it arrives.
struct NetworkAnswer {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;

    // The answer that the members name, checked by the schema; nothing, with the error set, when a
    // header breaks a line, the base64 is not, or the body file cannot be read.
    static std::optional<NetworkAnswer> read(const RequestMembers &members, QString *error);
};
