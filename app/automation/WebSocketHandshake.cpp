/*
 * Builds and checks the HTTP text that opens a WebSocket from either end. The asking side sends
 * newKey's value in request and later hands the same key to accepted; the answering side derives
 * its proof from the client's key in switching.
 */
#include "app/automation/WebSocketHandshake.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

namespace {

// Splitting at the line feed leaves a carriage return that trimming removes. The first match wins,
// and a missing header gives an empty value.
QByteArray headerValue(const QByteArray &head, const QByteArray &name) {
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

// The fixed text is the one the WebSocket standard prescribes, so both ends derive the same value.
QByteArray WebSocketHandshake::acceptKey(const QByteArray &key) {
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
        .toBase64();
}

QByteArray WebSocketHandshake::newKey() {
    QByteArray nonce(16, Qt::Uninitialized);
    // Four 32-bit numbers fill the 16 bytes exactly.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), 4);
    return nonce.toBase64();
}

QByteArray WebSocketHandshake::request(const QString &path, quint16 port, const QByteArray &key) {
    return "GET " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: "
           "13\r\nSec-WebSocket-Key: " +
           key + "\r\n\r\n";
}

QByteArray WebSocketHandshake::switching(const QByteArray &clientKey) {
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
           acceptKey(clientKey) + "\r\n\r\n";
}

// A missing header yields an empty value, which never equals the 28 characters of a base64 SHA-1.
bool WebSocketHandshake::accepted(const QByteArray &head, const QByteArray &key) {
    return head.startsWith("HTTP/1.1 101") && headerValue(head, "sec-websocket-accept") == acceptKey(key);
}
