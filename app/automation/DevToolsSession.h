#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QWebSocket>

// One client of the DevTools relay and its own connection to the engine's inspector. Messages pass
// through as they are, except what a single-context browser answers itself and what concerns the
// spare web view, which clients never see.
class DevToolsSession : public QObject {
    Q_OBJECT
public:
    // Bytes waiting to be sent to either side before the session closes.
    static constexpr qint64 maxBufferedBytes = 64 * 1024 * 1024;
    static constexpr qint64 maxClientMessageBytes = 16 * 1024 * 1024;

    DevToolsSession(QWebSocket *client, const QUrl &inspector, QObject *parent);
    ~DevToolsSession() override;

    static bool isSpare(const QString &url);

private:
    void fromClient(const QString &message);
    void fromInspector(const QString &message);
    bool answerForEngine(const QJsonObject &command);
    bool concernsSpare(const QJsonObject &message);
    void hideAttached(const QJsonObject &params, const QString &outerSession);
    void revealTarget(const QJsonObject &info);
    QJsonObject withoutSpare(QJsonObject answer) const;
    void toClient(const QString &message);
    void toClient(const QJsonObject &message);
    void toInspector(const QJsonObject &command);
    void toInspector(const QString &message);
    int ownCommand(const QString &method, const QJsonObject &params, const QString &session = {});
    void end(QWebSocketProtocol::CloseCode code, const QString &reason);

    QWebSocket *client_;
    QWebSocket inspector_;
    QStringList waiting_;
    qint64 waitingBytes_ = 0;
    QSet<QString> hiddenTargets_;
    QSet<QString> hiddenSessions_;
    QHash<QString, QString> sessionOfTarget_;
    QSet<int> ownIds_;
    int nextOwnId_ = 1500000000;
    bool autoAttach_ = false;
    bool clientDiscovers_ = false;
    bool discovering_ = false;
    bool ended_ = false;
};
