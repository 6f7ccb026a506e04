#pragma once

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

    // The answer that the JSON object names; nothing, with the error set, when a member is unknown
    // or wrong, or the body file cannot be read.
    static std::optional<NetworkAnswer> read(const QJsonObject &object, QString *error);
};
