#include "app/automation/RelayClientSocket.h"

#include "app/automation/HttpConnection.h"
#include "app/automation/WebSocketHandshake.h"
#include "core/Log.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int closeWaitMs = 10000;
// Frames handed to the socket at a time while others wait.
constexpr qint64 drainBytes = 64 * 1024;

} // namespace

RelayClientSocket::RelayClientSocket(QTcpSocket *socket, QObject *parent) : QObject(parent), socket_(socket) {
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::disconnected, this, &RelayClientSocket::finish);
    connect(socket_, &QTcpSocket::bytesWritten, this, &RelayClientSocket::drain);
}

void RelayClientSocket::accept(const QByteArray &key) {
    if (open_ || closed_)
        return;
    open_ = true;
    // Relayed messages are small and answered one by one: each goes out at once.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const qsizetype headEnd = socket_->peek(HttpConnection::maxHeadBytes + 4).indexOf("\r\n\r\n");
    socket_->skip(headEnd + 4);
    socket_->write(WebSocketHandshake::switching(key));
    connect(socket_, &QTcpSocket::readyRead, this, &RelayClientSocket::readFrames);
    readFrames();
}

void RelayClientSocket::refuse(const AutomationReply &reply) {
    if (open_ || closed_)
        return;
    closed_ = true;
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->write(HttpConnection::response(reply, false));
        socket_->disconnectFromHost();
    }
    QTimer::singleShot(closeWaitMs, this, &RelayClientSocket::finish);
}

void RelayClientSocket::sendText(const QByteArray &message) {
    if (!isOpen())
        return;
    if (waiting_.isEmpty() && socket_->bytesToWrite() < drainBytes) {
        socket_->write(WebSocketFrame::make(WebSocketFrame::Text, message, false));
        return;
    }
    waiting_.append(WebSocketFrame::make(WebSocketFrame::Text, message, false));
    waitingBytes_ += waiting_.constLast().size();
    if (waitingBytes_ > maxBufferedBytes)
        close(WebSocketFrame::ClosePolicyViolated,
              QStringLiteral("The client reads too slowly: more than 64 MB waited to be sent to it."));
}

void RelayClientSocket::close(quint16 code, const QString &reason) {
    if (!isOpen())
        return;
    closed_ = true;
    if (!reason.isEmpty())
        Log::write(QStringLiteral("DevTools relay: a connection closed: %1").arg(reason));
    waiting_.clear();
    waitingBytes_ = 0;
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->write(WebSocketFrame::close(code, reason, false));
        socket_->disconnectFromHost();
    }
    // Gone once the client has read its close, or after a while when it does not.
    QTimer::singleShot(closeWaitMs, this, &RelayClientSocket::finish);
}

void RelayClientSocket::flush() {
    socket_->flush();
}

void RelayClientSocket::readFrames() {
    buffer_ += socket_->readAll();
    qsizetype used = 0;
    while (isOpen()) {
        const WebSocketFrame frame =
            WebSocketFrame::read(QByteArrayView(buffer_).sliced(used), maxMessageBytes);
        if (frame.status == WebSocketFrame::Status::Incomplete)
            break;
        if (frame.status != WebSocketFrame::Status::Whole || !frame.masked) {
            refuseFrame(frame);
            break;
        }
        char *start = buffer_.data() + used;
        WebSocketFrame::unmask(start, frame);
        used += frame.size();
        take(frame, QByteArrayView(start + frame.headSize, frame.payloadSize));
    }
    buffer_.remove(0, used);
}

void RelayClientSocket::refuseFrame(const WebSocketFrame &frame) {
    if (frame.status == WebSocketFrame::Status::TooLarge)
        close(WebSocketFrame::CloseTooBig, QStringLiteral("A message is larger than 16 MB."));
    else if (frame.status == WebSocketFrame::Status::Malformed)
        close(WebSocketFrame::CloseProtocolError, frame.fault);
    else
        close(WebSocketFrame::CloseProtocolError, QStringLiteral("A client's frames must be masked."));
}

void RelayClientSocket::take(const WebSocketFrame &frame, QByteArrayView payload) {
    if (frame.isControl()) {
        control(frame.opcode, payload);
        return;
    }
    if ((frame.opcode == WebSocketFrame::Continuation) != gathering_) {
        close(WebSocketFrame::CloseProtocolError,
              gathering_ ? QStringLiteral("A message began before the last one ended.")
                         : QStringLiteral("A continuation frame continues no message."));
        return;
    }
    if (!gathering_)
        opcode_ = frame.opcode;
    gathering_ = !frame.final;
    message_ += payload;
    if (message_.size() > maxMessageBytes) {
        close(WebSocketFrame::CloseTooBig, QStringLiteral("A message is larger than 16 MB."));
        return;
    }
    if (frame.final)
        deliver(opcode_, std::exchange(message_, {}));
}

void RelayClientSocket::deliver(quint8 opcode, const QByteArray &message) {
    if (opcode != WebSocketFrame::Text)
        close(WebSocketFrame::CloseUnsupportedData,
              QStringLiteral("The DevTools protocol is carried in text frames only."));
    else if (!WebSocketFrame::isUtf8(message))
        close(WebSocketFrame::CloseWrongData, QStringLiteral("A text message is not UTF-8."));
    else
        emit messageReceived(message);
}

void RelayClientSocket::control(quint8 opcode, QByteArrayView payload) {
    if (opcode == WebSocketFrame::Ping)
        socket_->write(WebSocketFrame::make(WebSocketFrame::Pong, payload, false));
    else if (opcode == WebSocketFrame::Close) {
        const WebSocketFrame::CloseAnswer answer = WebSocketFrame::closeAnswer(payload);
        close(answer.code, answer.fault);
    }
}

void RelayClientSocket::drain() {
    while (!waiting_.isEmpty() && socket_->bytesToWrite() < drainBytes) {
        const QByteArray frame = waiting_.takeFirst();
        waitingBytes_ -= frame.size();
        socket_->write(frame);
    }
}

void RelayClientSocket::finish() {
    if (ended_)
        return;
    ended_ = true;
    closed_ = true;
    emit ended();
}
