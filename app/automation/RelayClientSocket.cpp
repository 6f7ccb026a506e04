/*
 * Takes one client's connection from its HTTP upgrade request to its end. The socket waits until
 * accept() or refuse() answers the request: accept() opens the frame stream, whose messages,
 * failures and close frames come back through signals, while refuse() writes a plain HTTP answer.
 * Closing starts a timer, and the timer or the socket's disconnection, whichever comes first, runs
 * finish(), where ended_ lets ended() out a single time.
 */
#include "app/automation/RelayClientSocket.h"

#include "app/automation/HttpConnection.h"
#include "app/automation/WebSocketHandshake.h"
#include "core/Log.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int closeWaitMs = 10000;

WebSocketStream::Peer client() {
    return {.masks = true,
            .textOnly = true,
            .maxMessageBytes = RelayClientSocket::maxMessageBytes,
            .tooLarge = QStringLiteral("A message is larger than 16 MB."),
            .wrongMask = QStringLiteral("A client's frames must be masked."),
            .notUtf8 = QStringLiteral("A text message is not UTF-8."),
            .readsSlowly =
                QStringLiteral("The client reads too slowly: more than 64 MB waited to be sent to it.")};
}

} // namespace

RelayClientSocket::RelayClientSocket(QTcpSocket *socket, QObject *parent)
    : QObject(parent), socket_(socket), stream_(new WebSocketStream(socket, client(), this)) {
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::disconnected, this, &RelayClientSocket::finish);
    connect(stream_, &WebSocketStream::messageReceived, this, &RelayClientSocket::messageReceived);
    connect(stream_, &WebSocketStream::failed, this, &RelayClientSocket::close);
    connect(stream_, &WebSocketStream::closeReceived, this,
            [this](const WebSocketFrame::CloseAnswer &answer) { close(answer.code, answer.fault); });
}

void RelayClientSocket::accept(const QByteArray &key) {
    if (answered_ || ended_)
        return;
    answered_ = true;
    // Relayed messages are small and answered one by one: each goes out at once.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // peek() leaves the bytes in the socket, so only the head is then skipped: with the blank line
    // found at 180, 184 bytes go, and what follows stays for the stream.
    const qsizetype headEnd = socket_->peek(HttpConnection::maxHeadBytes + 4).indexOf("\r\n\r\n");
    socket_->skip(headEnd + 4);
    socket_->write(WebSocketHandshake::switching(key));
    socket_->flush();
    stream_->open();
    // Frames that arrived together with the request are already buffered, and no further readyRead
    // need come for them, so they are read now.
    stream_->readFrames();
}

void RelayClientSocket::refuse(const AutomationReply &reply) {
    if (answered_)
        return;
    answered_ = true;
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->write(HttpConnection::response(reply, false));
        socket_->disconnectFromHost();
    }
    endLater();
}

void RelayClientSocket::send(QByteArrayView frame) {
    stream_->send(frame);
}

void RelayClientSocket::sendText(const QByteArray &message) {
    stream_->sendText(message);
}

void RelayClientSocket::close(quint16 code, const QString &reason) {
    if (!isOpen())
        return;
    if (!reason.isEmpty())
        Log::write(QStringLiteral("DevTools relay: a connection closed: %1").arg(reason));
    stream_->close(code, reason);
    endLater();
}

void RelayClientSocket::flush() {
    socket_->flush();
}

// Gone once the client has read its answer or its close, or after a while when it does not.
void RelayClientSocket::endLater() {
    QTimer::singleShot(closeWaitMs, this, &RelayClientSocket::finish);
}

void RelayClientSocket::finish() {
    if (ended_)
        return;
    // Set before the close and the signal, so that a disconnection or the timer arriving during or
    // after them returns at the check above.
    ended_ = true;
    stream_->close(WebSocketFrame::CloseNormal, {});
    emit ended();
}
