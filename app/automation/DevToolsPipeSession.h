#pragma once

#include "app/automation/DevToolsProtocol.h"
#include "app/automation/WebSocketStream.h"

#include <QJsonObject>
#include <QObject>

class DevToolsPipeSessions;
class RelayClientSocket;
class QTcpSocket;

// One client of the pipe relay: its WebSocket, and its root session on the browser's pipe (the
// browser's own, or a page's when it connected to one). What the client sends without a session goes
// to its root; what comes for the root goes to it without one, as on a connection of its own.
class DevToolsPipeSession : public QObject {
    Q_OBJECT
public:
    // pageTarget: empty for a client of the browser. The socket still holds its upgrade request,
    // answered once the root session is attached.
    DevToolsPipeSession(QTcpSocket *client, const QByteArray &key, const QString &pageTarget,
                        DevToolsPipeSessions &pipe, QObject *parent);

    // A message of the pipe for one of the client's sessions (an answer carries the client's id).
    void fromBrowser(QJsonObject message);
    // The browser detached the root session: its target has gone.
    void rootGone();
    // Ends the session as the browser going away does, the close sent before returning.
    void goAway(const QString &reason);

private:
    void attach(const QByteArray &key, const QString &pageTarget);
    void fromClient(const WebSocketStream::Message &message);
    void toBrowser(QJsonObject command);
    void toClient(const QJsonObject &message);

    DevToolsPipeSessions &pipe_;
    RelayClientSocket *socket_;
    DevToolsProtocol protocol_;
    QString root_;
    // The client left before its root session was attached.
    bool left_ = false;
};
