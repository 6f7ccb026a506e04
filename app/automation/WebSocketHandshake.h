#pragma once

#include <QByteArray>
#include <QString>

// The opening handshake of a WebSocket, both ways: the relay answers its clients' upgrades and asks
// the inspector for its own.
class WebSocketHandshake {
public:
    static QByteArray acceptKey(const QByteArray &key);
    // A fresh Sec-WebSocket-Key (16 random bytes, base64).
    static QByteArray newKey();
    static QByteArray request(const QString &path, quint16 port, const QByteArray &key);
    static QByteArray switching(const QByteArray &clientKey);
    // Whether the answer's head switches protocols with the accept key that the key asks for.
    static bool accepted(const QByteArray &head, const QByteArray &key);
};
