#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/WebSocketFrame.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimer>

class QTcpSocket;

// One client of the DevTools relay and its own connection to the engine's inspector. Frames pass
// through as they were read, in place, except what a single-context browser answers itself and what
// concerns the spare web view, which clients never see.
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

    static bool isSpare(const QString &url);
    static QByteArray acceptKey(const QByteArray &key);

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
    void take(const WebSocketFrame &frame, QByteArrayView bytes, Incoming &incoming, bool clientSide);
    static qint64 maxMessageBytes(bool clientSide);
    void endTooLarge(bool clientSide);
    void relay(quint8 opcode, QByteArrayView message, QByteArrayView frame, bool clientSide);
    void control(quint8 opcode, QByteArrayView payload, bool clientSide);
    void fromClient(QByteArrayView message, QByteArrayView frame);
    void fromInspector(QByteArrayView message, QByteArrayView frame);
    bool answerForEngine(const QJsonObject &command);
    bool concernsSpare(const QJsonObject &message);
    void hideAttached(const QJsonObject &params, const QString &outerSession);
    void revealTarget(const QJsonObject &info);
    QJsonObject withoutSpare(QJsonObject answer) const;
    void keepDownloads(const QJsonObject &params);
    void applyDownloads(const QString &session);
    void reportDownload(const QJsonObject &message);
    void nameByGuid(const QString &guid);
    void toClient(const QJsonObject &message);
    void toInspector(const QJsonObject &command);
    void send(QTcpSocket *to, QByteArrayView frame);
    void put(QTcpSocket *to, QByteArrayView frame);
    void drain(QTcpSocket *to);
    int ownCommand(const QString &method, const QJsonObject &params, const QString &session = {});
    void end(quint16 code, const QString &reason);

    QTcpSocket *client_;
    QTcpSocket *inspector_;
    QByteArray clientKey_;
    QByteArray inspectorKey_;
    QString path_;
    QTimer handshakeTimer_;
    Incoming fromClient_;
    Incoming fromInspector_;
    Outgoing toClient_;
    Outgoing toInspector_;
    QSet<QString> hiddenTargets_;
    QSet<QString> hiddenSessions_;
    QHash<QString, QString> sessionOfTarget_;
    QSet<int> ownIds_;
    // The client's Browser.setDownloadBehavior, and the names pages suggested for their downloads.
    QJsonObject downloads_;
    QHash<QString, QString> suggestedNames_;
    int nextOwnId_ = 1500000000;
    bool open_ = false;
    bool autoAttach_ = false;
    bool clientDiscovers_ = false;
    bool discovering_ = false;
    bool ended_ = false;
};
