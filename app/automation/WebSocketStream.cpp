/*
 * Carries WebSocket messages over a TCP socket for one peer. Incoming bytes collect in a buffer,
 * are cut into frames, unmasked and either answered, gathered or emitted as messages. Outgoing
 * frames go straight to the system while nothing is pending and otherwise queue until the socket
 * drains. Faults are only reported through the failed signal: the stream does not close itself, so
 * ending it is up to whoever listens.
 */
#include "app/automation/WebSocketStream.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace {

// Frames handed to the socket at a time while others wait.
constexpr qint64 drainBytes = 64 * 1024;

} // namespace

WebSocketStream::WebSocketStream(QTcpSocket *socket, Peer peer, QObject *parent)
    : QObject(parent), socket_(socket), peer_(std::move(peer)) {
    connect(socket_, &QTcpSocket::bytesWritten, this, &WebSocketStream::drain);
}

void WebSocketStream::open(const QByteArray &alreadyRead) {
    // A second call would connect readyRead twice and discard what the buffer holds.
    if (opened_ || closed_)
        return;
    opened_ = true;
    buffer_ = alreadyRead;
    connect(socket_, &QTcpSocket::readyRead, this, &WebSocketStream::readFrames);
}

// Every whole frame read is handed on from where it lies; an unfinished one waits for its bytes.
void WebSocketStream::readFrames() {
    if (buffer_.isEmpty())
        buffer_ = socket_->readAll();
    else
        buffer_ += socket_->readAll();
    qsizetype used = 0;
    // Checked before each frame, because a listener may close the stream while handling the last
    // one.
    while (isOpen()) {
        const WebSocketFrame frame =
            WebSocketFrame::read(QByteArrayView(buffer_).sliced(used), peer_.maxMessageBytes);
        if (frame.status == WebSocketFrame::Status::Incomplete)
            break;
        // A peer must mask all its frames or none, as set for it; a well-formed frame with the
        // wrong masking is refused too.
        if (frame.status != WebSocketFrame::Status::Whole || frame.masked != peer_.masks) {
            refuseFrame(frame);
            break;
        }
        char *start = buffer_.data() + used;
        WebSocketFrame::unmask(start, frame);
        // Counted before the frame is handled, while the bytes stay put until the loop ends: the
        // payload handed on points into the buffer and is valid only during the signal.
        used += frame.size();
        take(frame, start);
    }
    if (used == buffer_.size())
        buffer_.clear();
    else
        buffer_.remove(0, used);
}

void WebSocketStream::refuseFrame(const WebSocketFrame &frame) {
    if (frame.status == WebSocketFrame::Status::TooLarge)
        emit failed(WebSocketFrame::CloseTooBig, peer_.tooLarge);
    else if (frame.status == WebSocketFrame::Status::Malformed)
        emit failed(WebSocketFrame::CloseProtocolError, frame.fault);
    else
        emit failed(WebSocketFrame::CloseProtocolError, peer_.wrongMask);
}

void WebSocketStream::take(const WebSocketFrame &frame, char *bytes) {
    const QByteArrayView payload(bytes + frame.headSize, frame.payloadSize);
    // Control frames are handled first since they may arrive between the fragments of a message,
    // and must not disturb the gathering.
    if (frame.isControl()) {
        control(frame.opcode, payload);
        return;
    }
    // A continuation is right only while gathering, and a new opcode only while not.
    if ((frame.opcode == WebSocketFrame::Continuation) != gathering_) {
        emit failed(WebSocketFrame::CloseProtocolError,
                    gathering_ ? QStringLiteral("A message began before the last one ended.")
                               : QStringLiteral("A continuation frame continues no message."));
        return;
    }
    if (frame.final && !gathering_)
        deliver({frame.opcode, payload, bytes, frame});
    else
        gather(frame, payload);
}

// Fragments are rare: they are gathered, and the message is handed on as one.
void WebSocketStream::gather(const WebSocketFrame &frame, QByteArrayView payload) {
    // Only the first fragment names the kind of message; the ones after it carry the continuation
    // opcode.
    if (!gathering_)
        opcode_ = frame.opcode;
    gathering_ = !frame.final;
    message_ += payload;
    // Each frame was limited on its own, but the sum was not: with a limit of 100, two fragments
    // of 60 pass one by one and fail here.
    if (message_.size() > peer_.maxMessageBytes) {
        emit failed(WebSocketFrame::CloseTooBig, peer_.tooLarge);
        return;
    }
    if (!frame.final)
        return;
    // Emptied before delivery, so the next message starts clean. The bytes pointer is null because
    // no single frame in the buffer holds this message.
    const QByteArray message = std::exchange(message_, {});
    deliver({opcode_, message, nullptr, {}});
}

void WebSocketStream::deliver(const Message &message) {
    if (message.opcode != WebSocketFrame::Text) {
        if (peer_.textOnly)
            emit failed(WebSocketFrame::CloseUnsupportedData,
                        QStringLiteral("The DevTools protocol is carried in text frames only."));
        else
            emit messageReceived(message);
        return;
    }
    if (!WebSocketFrame::isUtf8(message.payload))
        emit failed(WebSocketFrame::CloseWrongData, peer_.notUtf8);
    else
        emit messageReceived(message);
}

void WebSocketStream::control(quint8 opcode, QByteArrayView payload) {
    // The reply masks when the peer does not, as exactly one side of a WebSocket masks its frames.
    if (opcode == WebSocketFrame::Ping)
        send(WebSocketFrame::make(WebSocketFrame::Pong, payload, !peer_.masks));
    else if (opcode == WebSocketFrame::Close)
        emit closeReceived(WebSocketFrame::closeAnswer(payload));
}

void WebSocketStream::sendText(const QByteArray &message) {
    if (isOpen())
        send(WebSocketFrame::make(WebSocketFrame::Text, message, !peer_.masks));
}

void WebSocketStream::send(QByteArrayView frame) {
    if (!isOpen())
        return;
    // Both must be empty, or this frame would overtake earlier ones. Queuing starts only while the
    // socket has bytes to write, so a bytesWritten signal will follow to drain the queue.
    if (waiting_.isEmpty() && socket_->bytesToWrite() == 0) {
        put(frame);
        return;
    }
    waiting_.append(frame.toByteArray());
    waitingBytes_ += frame.size();
    if (waitingBytes_ > maxWaitingBytes)
        emit failed(WebSocketFrame::ClosePolicyViolated, peer_.readsSlowly);
}

void WebSocketStream::close(quint16 code, const QString &reason) {
    if (!isOpen())
        return;
    closed_ = true;
    // Only whole frames wait here, so dropping them leaves the close frame at a proper frame
    // boundary behind what the socket already holds.
    waiting_.clear();
    waitingBytes_ = 0;
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return;
    put(WebSocketFrame::close(code, reason, !peer_.masks));
    // Qt still writes out the pending bytes before it disconnects.
    socket_->disconnectFromHost();
}

// Straight to the system while nothing waits before it: the socket's buffered write switches its
// write notifier on and off for every frame, which wakes this thread's event loop twice more per message.
void WebSocketStream::put(QByteArrayView frame) {
    qsizetype sent = 0;
    // A failed call returns -1, which becomes 0, so the whole frame falls to the socket's buffer.
    // If 600 of 1000 bytes are taken, the other 400 are buffered and later frames line up behind
    // them.
    if (socket_->bytesToWrite() == 0 && socket_->state() == QAbstractSocket::ConnectedState)
        sent = std::max<qsizetype>(0, ::send(int(socket_->socketDescriptor()), frame.data(),
                                             size_t(frame.size()), MSG_NOSIGNAL | MSG_DONTWAIT));
    if (sent < frame.size())
        socket_->write(frame.data() + sent, frame.size() - sent);
}

void WebSocketStream::drain() {
    // The limit is tested before each frame, so the last one added may exceed it; this keeps the
    // socket busy without moving the whole queue into its buffer.
    while (!waiting_.isEmpty() && socket_->bytesToWrite() < drainBytes) {
        const QByteArray frame = waiting_.takeFirst();
        waitingBytes_ -= frame.size();
        socket_->write(frame);
    }
}
