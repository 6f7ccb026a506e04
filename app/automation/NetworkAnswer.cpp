/*
 * Builds a canned response from a request's JSON members. NetworkAnswer::read() takes status and
 * delay, checks the headers and only then loads the body. Both helpers return nothing on failure
 * after setting the error, so the caller must pass a valid error pointer.
 */
#include "app/automation/NetworkAnswer.h"

#include "app/automation/RequestMembers.h"

#include <QFile>

namespace {

// A missing headers member arrives here as an empty object and gives an empty list, which is no
// failure.
std::optional<QList<QPair<QByteArray, QByteArray>>> headersOf(const QJsonObject &object, QString *error) {
    QList<QPair<QByteArray, QByteArray>> headers;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString value = it.value().toString();
        // A line break would let the answer write headers of its own.
        if (!it.value().isString() || it.key().isEmpty() || value.contains(u'\r') || value.contains(u'\n') ||
            it.key().contains(u':') || it.key().contains(u'\n') || it.key().contains(u'\r')) {
            *error =
                QStringLiteral("The response's header '%1' must have a name and a text value on one line.")
                    .arg(it.key());
            return std::nullopt;
        }
        headers.append({it.key().toUtf8(), value.toUtf8()});
    }
    return headers;
}

// The first source present wins: bodyBase64, then file, then body. With none of them the body is
// empty and the answer still stands.
std::optional<QByteArray> bodyOf(const RequestMembers &members, QString *error) {
    const std::optional<QString> text = members.text(QStringLiteral("body"));
    const std::optional<QString> base64 = members.text(QStringLiteral("bodyBase64"));
    const std::optional<QString> file = members.text(QStringLiteral("file"));
    if (base64) {
        // Without the abort flag, characters outside the base64 alphabet would be skipped and a
        // damaged body would be served.
        auto decoded =
            QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            *error = QStringLiteral("bodyBase64 is not base64.");
            return std::nullopt;
        }
        return *decoded;
    }
    if (file) {
        QFile source(*file);
        if (!source.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The body file %1 cannot be read: %2.").arg(*file, source.errorString());
            return std::nullopt;
        }
        return source.readAll();
    }
    return text.value_or(QString()).toUtf8();
}

} // namespace

std::optional<NetworkAnswer> NetworkAnswer::read(const RequestMembers &members, QString *error) {
    NetworkAnswer answer;
    answer.status = int(members.number(QStringLiteral("status")).value_or(200));
    answer.delayMs = int(members.number(QStringLiteral("delayMs")).value_or(0));
    const auto headers = headersOf(members.object(QStringLiteral("headers")).value_or(QJsonObject()), error);
    // The body is not tried after a header failure, so the header's message is not overwritten and
    // no file is opened for nothing.
    const auto body = headers ? bodyOf(members, error) : std::nullopt;
    if (!headers || !body)
        return std::nullopt;
    answer.headers = *headers;
    answer.body = *body;
    return answer;
}
