/*
 * Cuts the byte stream at its NUL bytes, keeping an unfinished part in pending_ from one read() to
 * the next, and turns each finished part into an object or a fault.
 */
#include "platform/chromium/DevToolsMessageReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

std::vector<DevToolsMessageReader::Message> DevToolsMessageReader::read(QByteArrayView bytes) {
    std::vector<Message> messages;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\0');
        const QByteArrayView part = end < 0 ? bytes : bytes.first(end);
        bytes = end < 0 ? QByteArrayView() : bytes.sliced(end + 1);
        // Checked before appending, so pending_ never grows past the limit. The fault is reported
        // here, once, without waiting for the part's NUL.
        if (!skipping_ && pending_.size() + part.size() > maximumMessageBytes) {
            skipping_ = true;
            pending_.clear();
            messages.push_back(
                {{}, QStringLiteral("a message longer than %1 bytes").arg(maximumMessageBytes)});
        }
        if (!skipping_)
            pending_.append(part);
        // Without a NUL the state stays for the next call: {"id" followed later by :1} and a NUL
        // gives one message, from the second call.
        if (end < 0)
            break;
        if (!skipping_)
            messages.push_back(parse(pending_));
        pending_.clear();
        skipping_ = false;
    }
    return messages;
}

DevToolsMessageReader::Message DevToolsMessageReader::parse(const QByteArray &text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return {{},
                QStringLiteral("no JSON (%1 at byte %2 of %3)")
                    .arg(error.errorString())
                    .arg(error.offset)
                    .arg(text.size())};
    if (!document.isObject())
        return {{}, QStringLiteral("JSON that is no object (%1 bytes)").arg(text.size())};
    return {document.object(), QString()};
}
