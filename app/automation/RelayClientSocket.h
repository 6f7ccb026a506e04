#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/WebSocketStream.h"

#include <QByteArray>
#include <QObject>

class QTcpSocket;

// The server side of one relay client's connection: its upgrade answered (or refused), then its
// WebSocket frames (WebSocketStream: checked, gathered, pings answered, a bound on what waits for
// it), and its end, once, whichever side closes.
class RelayClientSocket : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxMessageBytes = 16 * 1024 * 1024;

    // The socket still holds its upgrade request, answered by accept() or refuse().
    RelayClientSocket(QTcpSocket *socket, QObject *parent);

    void accept(const QByteArray &key);
    // Before the upgrade: an HTTP answer, and the connection closes.
    void refuse(const AutomationReply &reply);
    // A whole frame for the client, as made or as read.
    void send(QByteArrayView frame);
    void sendText(const QByteArray &message);
    // Sends the close, logged with its reason when it has one.
    void close(quint16 code, const QString &reason);
    bool isOpen() const { return stream_->isOpen(); }
    // Hands what is written to the system now (before lumo-debug quits).
    void flush();

signals:
    // A client's message, text in UTF-8 (see WebSocketStream::Message).
    void messageReceived(const WebSocketStream::Message &message);
    // The client has gone or the connection was closed; emitted once.
    void ended();

private:
    void endLater();
    void finish();

    QTcpSocket *socket_;
    WebSocketStream *stream_;
    bool answered_ = false;
    bool ended_ = false;
};
