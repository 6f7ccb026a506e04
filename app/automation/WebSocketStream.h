#pragma once

#include "app/automation/WebSocketFrame.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpSocket;

// One side of an open WebSocket connection, frame by frame, for the relays: frames read and checked
// where they lie (masked as the peer must, text in UTF-8, fragments gathered, a bound on a message,
// pings answered), and frames sent with a bound on the bytes waiting for the peer to take them. What
// breaks the protocol is reported, never answered here: the owner closes the connection as it must.
class WebSocketStream : public QObject {
    Q_OBJECT
public:
    // Bytes waiting to be sent before the peer counts as reading too slowly; they are dropped at the
    // close, so that the close and its reason reach the peer first.
    static constexpr qint64 maxWaitingBytes = 64 * 1024 * 1024;

    // The peer's part: what it must send, and the reasons given when it does not.
    struct Peer {
        // A client masks its frames, a server does not; the stream masks its own frames the other way.
        bool masks = true;
        // A peer that may send only text (binary messages are refused).
        bool textOnly = true;
        qint64 maxMessageBytes = 0;
        QString tooLarge;
        QString wrongMask;
        QString notUtf8;
        QString readsSlowly;
    };

    // A whole message, unmasked. When it came in one frame, that frame is where it was read, and may
    // be sent on from there while the signal runs.
    struct Message {
        quint8 opcode = WebSocketFrame::Text;
        QByteArrayView payload;
        char *frame = nullptr;
        WebSocketFrame head;

        QByteArrayView wholeFrame() const { return {frame, head.size()}; }
    };

    WebSocketStream(QTcpSocket *socket, Peer peer, QObject *parent);

    // Sending may begin; frames are read from the bytes already read past the handshake on, and
    // from what comes.
    void open(const QByteArray &alreadyRead = {});
    // Hands on every whole frame read so far.
    void readFrames();
    bool isOpen() const { return opened_ && !closed_; }
    // A whole frame, behind what waits for the peer, when anything does.
    void send(QByteArrayView frame);
    void sendText(const QByteArray &message);
    // What waits is dropped, the close goes out and the connection is ended from this side.
    void close(quint16 code, const QString &reason);

signals:
    void messageReceived(const WebSocketStream::Message &message);
    // The peer's close frame, and the answer it asks for.
    void closeReceived(const WebSocketFrame::CloseAnswer &answer);
    // The peer broke the protocol or reads too slowly: the connection is to be closed with the code.
    void failed(quint16 code, const QString &reason);

private:
    void refuseFrame(const WebSocketFrame &frame);
    void take(const WebSocketFrame &frame, char *bytes);
    void gather(const WebSocketFrame &frame, QByteArrayView payload);
    void deliver(const Message &message);
    void control(quint8 opcode, QByteArrayView payload);
    void put(QByteArrayView frame);
    void drain();

    QTcpSocket *socket_;
    Peer peer_;
    QByteArray buffer_;
    QByteArray message_;
    quint8 opcode_ = 0;
    bool gathering_ = false;
    QList<QByteArray> waiting_;
    qint64 waitingBytes_ = 0;
    bool opened_ = false;
    bool closed_ = false;
};
