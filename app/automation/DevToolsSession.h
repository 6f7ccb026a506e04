#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/DevToolsProtocol.h"
#include "app/automation/WebSocketFrame.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// One client of the DevTools relay and its own connection to the engine's inspector: the WebSocket
// transport of both sides. Frames pass through as they were read, in place (a client's masked anew),
// except what the protocol keeps (DevToolsProtocol).
class DevToolsSession : public QObject {
    Q_OBJECT
public:
    // Bytes waiting to be sent to either side before the session closes; they are dropped then, so
    // that the close and its reason reach the client first.
    static constexpr qint64 maxBufferedBytes = 64 * 1024 * 1024;
    static constexpr qint64 maxClientMessageBytes = 16 * 1024 * 1024;

    // The client's socket still holds its upgrade request: it is answered once the inspector's own
    // handshake is through (or refused when the inspector cannot be reached).
    DevToolsSession(QTcpSocket *client, const QByteArray &clientKey, quint16 inspectorPort,
                    const QString &path, QObject *parent);
    ~DevToolsSession() override;

    // Ends the session as the inspector going away does, the close sent before returning.
    void goAway(const QString &reason);

private:
    // A side's bytes read but not yet relayed, and a fragmented message being gathered.
    struct Incoming {
        QByteArray buffer;
        QByteArray message;
        quint8 opcode = 0;
        bool gathering = false;
    };
    // Frames for a side that did not take them yet, beyond what its socket holds.
    struct Outgoing {
        QList<QByteArray> frames;
        qint64 bytes = 0;
    };

    void askInspector();
    void readInspectorAnswer();
    void refuse(const AutomationReply &reply);
    void open();
    void readClient();
    void readInspector();
    void readFrames(QTcpSocket *socket, Incoming &incoming, bool clientSide);
    void take(const WebSocketFrame &frame, char *bytes, Incoming &incoming, bool clientSide);
    static qint64 maxMessageBytes(bool clientSide);
    void endTooLarge(bool clientSide);
    bool admit(quint8 opcode, QByteArrayView message, bool clientSide);
    void control(quint8 opcode, QByteArrayView payload, bool clientSide);
    void closedByClient(QByteArrayView payload);
    void toClient(const QJsonObject &message);
    void toInspector(const QJsonObject &command);
    void send(QTcpSocket *to, QByteArrayView frame);
    void put(QTcpSocket *to, QByteArrayView frame);
    void drain(QTcpSocket *to);
    void end(quint16 code, const QString &reason);

    QTcpSocket *client_;
    QTcpSocket *inspector_;
    QByteArray clientKey_;
    QByteArray inspectorKey_;
    QString path_;
    quint16 inspectorLocalPort_ = 0;
    QTimer handshakeTimer_;
    Incoming fromClient_;
    Incoming fromInspector_;
    Outgoing toClient_;
    Outgoing toInspector_;
    DevToolsProtocol protocol_;
    bool open_ = false;
    bool ended_ = false;
};
