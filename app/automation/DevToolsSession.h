#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/DevToolsProtocol.h"
#include "app/automation/WebSocketStream.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

class QTcpSocket;
class RelayClientSocket;

// One client of the DevTools relay and its own connection to the engine's inspector: the WebSocket
// transport of both sides (RelayClientSocket the client's, a WebSocketStream the inspector's).
// Frames pass through as they were read, in place (a client's masked anew), except what the protocol
// keeps (DevToolsProtocol).
class DevToolsSession : public QObject {
    Q_OBJECT
public:
    // The inspector is the engine's own and may send more than a client (a large screenshot), but
    // not without bound.
    static constexpr qint64 maxInspectorMessageBytes = 64 * 1024 * 1024;

    // The client's socket still holds its upgrade request: it is answered once the inspector's own
    // handshake is through (or refused when the inspector cannot be reached).
    DevToolsSession(QTcpSocket *client, const QByteArray &clientKey, quint16 inspectorPort,
                    const QString &path, QObject *parent);
    ~DevToolsSession() override;

    // Ends the session as the inspector going away does, the close sent before returning.
    void goAway(const QString &reason);

private:
    void askInspector();
    void readInspectorAnswer();
    void refuse(const AutomationReply &reply);
    void open();
    void fromClient(const WebSocketStream::Message &message);
    void fromInspector(const WebSocketStream::Message &message);
    bool passesOn(DevToolsProtocol::Verdict verdict);
    void toClient(const QJsonObject &message);
    void toInspector(const QJsonObject &command);
    void end(quint16 code, const QString &reason);

    RelayClientSocket *client_;
    QTcpSocket *inspectorSocket_;
    WebSocketStream *inspector_;
    QByteArray clientKey_;
    QByteArray inspectorKey_;
    QByteArray inspectorAnswer_;
    QString path_;
    quint16 inspectorLocalPort_ = 0;
    QTimer handshakeTimer_;
    DevToolsProtocol protocol_;
    bool open_ = false;
    bool ended_ = false;
};
