#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <vector>

// Splits the DevTools pipe's byte stream into its messages (JSON objects, each ended by a NUL byte)
// and parses them. Reads may end anywhere, in a message or between several; whatever arrives, the
// reader answers with messages or with the fault of each part that is none.
class DevToolsMessageReader {
public:
    struct Message {
        QJsonObject object;
        // Empty for a message read; otherwise what was wrong with that part of the stream.
        QString fault;
    };

    // The browser's largest messages are screenshots of a whole screen (a few MB); past this a part
    // of the stream is taken for garbage, skipped to its end, and memory stays bounded.
    static constexpr qsizetype maximumMessageBytes = 256 * 1024 * 1024;

    // The messages that the bytes complete, in order.
    std::vector<Message> read(QByteArrayView bytes);
    // Bytes of a message not yet ended.
    qsizetype pendingBytes() const { return pending_.size(); }

private:
    static Message parse(const QByteArray &text);

    QByteArray pending_;
    // Inside a part too large to keep, until its NUL.
    bool skipping_ = false;
};
