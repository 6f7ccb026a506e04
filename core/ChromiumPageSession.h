#pragma once

#include "platform/chromium/DevToolsClient.h"

#include <QObject>
#include <QString>

#include <vector>

// One page target of the run's Chromium and the session attached to it (flatten). Its settings are
// answered before anything else goes to it: a navigation sent beside them may reach a new renderer
// first, and its document would run without the bridge. Commands given meanwhile wait, in order.
class ChromiumPageSession : public QObject {
    Q_OBJECT
public:
    explicit ChromiumPageSession(DevToolsClient &client, QObject *parent = nullptr);
    // Closes the target.
    ~ChromiumPageSession() override;

    void command(const QString &method, const QJsonObject &params = {}, DevToolsClient::Reply reply = {});
    // The browser was started again: waiting commands are answered with an error and the target is
    // made anew.
    void makeAnew();
    QString targetId() const { return targetId_; }
    bool isOwn(const QString &sessionId) const { return !sessionId.isEmpty() && sessionId == sessionId_; }

signals:
    // No target could be made or attached.
    void failed(const QString &reason);

private:
    struct Queued {
        QString method;
        QJsonObject params;
        DevToolsClient::Reply reply;
    };
    void create();
    void attach(const QString &targetId);
    void setUp();
    void sendQueued();

    DevToolsClient &client_;
    QString targetId_;
    QString sessionId_;
    std::vector<Queued> queued_;
    // Settings not yet answered; commands wait for them.
    int settingsWaiting_ = 0;
};
