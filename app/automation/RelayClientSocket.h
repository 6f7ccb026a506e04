#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/WebSocketFrame.h"

#include <QByteArray>
#include <QList>
#include <QObject>

class QTcpSocket;

// The server side of one relay client's WebSocket, message by message: frames read and checked
// (masked, text in UTF-8, fragments gathered, close codes a close frame may carry), pings answered,
// messages out in text frames, with bounds on what a message and the bytes waiting may hold.
class RelayClientSocket : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxMessageBytes = 16 * 1024 * 1024;
    static constexpr qint64 maxBufferedBytes = 64 * 1024 * 1024;

    // The socket still holds its upgrade request, answered by accept() or refuse().
    RelayClientSocket(QTcpSocket *socket, QObject *parent);

    void accept(const QByteArray &key);
    // Before the upgrade: an HTTP answer, and the connection closes.
    void refuse(const AutomationReply &reply);
    void sendText(const QByteArray &message);
    // Sends the close, logged with its reason when it has one.
    void close(quint16 code, const QString &reason);
    bool isOpen() const { return open_ && !closed_; }
    // Hands what is written to the system now (before lumo-debug quits).
    void flush();

signals:
    void messageReceived(const QByteArray &text);
    // The client has gone or the connection was closed; emitted once.
    void ended();

private:
    void readFrames();
    void take(const WebSocketFrame &frame, QByteArrayView payload);
    void deliver(quint8 opcode, const QByteArray &message);
    void control(quint8 opcode, QByteArrayView payload);
    void refuseFrame(const WebSocketFrame &frame);
    void drain();
    void finish();

    QTcpSocket *socket_;
    QByteArray buffer_;
    QByteArray message_;
    quint8 opcode_ = 0;
    bool gathering_ = false;
    QList<QByteArray> waiting_;
    qint64 waitingBytes_ = 0;
    bool open_ = false;
    bool closed_ = false;
    bool ended_ = false;
};
