#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/HttpRequest.h"

#include <QObject>
#include <QTimer>

class AutomationAccess;
class QTcpSocket;

// One client connection of the endpoint. It reads a request head of at most 16 kB and the body that
// it declares only once the access rules allow it, hands the request on, and waits for its answer
// (now or later) before it reads the next; a request not whole within 30 s closes the connection.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxHeadBytes = 16 * 1024;
    static constexpr int idleTimeoutMs = 30000;

    HttpConnection(QTcpSocket *socket, const AutomationAccess &access, QObject *parent);

    // Answers the request in hand, once; later calls, and calls after the client left, do nothing.
    AutomationAnswer answerer();
    // Answers and closes, whatever is in hand.
    void refuse(const AutomationReply &reply);
    // Closes without a word (an idle connection has no request to answer).
    void close();
    // The socket as it is, its upgrade request still unread; the connection goes.
    QTcpSocket *release();
    // True while a request is in hand (being read past its head, or waiting for its answer).
    bool isBusy() const { return state_ != State::Head; }
    // True once a request has passed the access rules.
    bool isTrusted() const { return trusted_; }
    qint64 idleSince() const { return idleSince_; }
    // The bytes of an answer on the wire.
    static QByteArray response(const AutomationReply &reply, bool keepAlive);

signals:
    void received(HttpConnection *connection, const HttpRequest &request);
    void upgradeAsked(HttpConnection *connection, const HttpRequest &request);

private:
    enum class State { Head, Body, Answering, Closing };

    void readAvailable();
    void readHead();
    void readBody();
    void deliver();
    void write(const AutomationReply &reply, bool keepAlive);
    void waitForNext();

    QTcpSocket *socket_;
    const AutomationAccess &access_;
    QTimer idleTimer_;
    State state_ = State::Head;
    HttpRequest request_;
    quint64 served_ = 0;
    qint64 idleSince_ = 0;
    bool trusted_ = false;
};
