#pragma once

#include "app/automation/DevToolsPipeSessionHost.h"
#include "app/automation/PageRelay.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class DevToolsClient;
class DevToolsPipeSession;

// The Chromium engine's pages behind the endpoint's token, over the browser's own pipe (the browser
// opens no port): discovery answered from the pipe, and each WebSocket client given a DevTools
// session of its own on it (the browser's, or a page's). The pipe carries everyone's messages: the
// relay knows which client holds each session, so answers and events reach that client only, and a
// client reaches no session it does not hold (the pipe's own sessions, which the pages run on, least).
// A page's device emulation is per session in the browser: what a client does that undoes it (a
// capture beyond the viewport, a clear, leaving with an emulation of its own) has the page set it again.
class DevToolsPipeRelay : public QObject, public PageRelay, public DevToolsPipeSessionHost {
    Q_OBJECT
public:
    DevToolsPipeRelay(DevToolsClient &client, quint16 ownPort, QObject *parent);
    ~DevToolsPipeRelay() override;

    void discover(const HttpRequest &request, const AutomationAnswer &answer) override;
    void upgrade(HttpConnection *connection, const HttpRequest &request) override;

    void send(DevToolsPipeSession *from, const QJsonObject &command, Answered answered) override;
    bool holds(const DevToolsPipeSession *session, const QString &sessionId) const override;
    void leave(DevToolsPipeSession *session, const QString &rootSession) override;

private:
    using Made = std::function<AutomationReply(const QJsonObject &result)>;
    // The browser's answer to a command made into the endpoint's; 502 when the browser did not answer.
    void askBrowser(const QString &method, const AutomationAnswer &answer, Made made);
    AutomationReply versionReply(const QJsonObject &version) const;
    AutomationReply listReply(const QJsonObject &targets) const;
    void relayToPage(HttpConnection *connection, const HttpRequest &request);
    void relay(HttpConnection *connection, const HttpRequest &request, const QString &pageTarget);
    void eventReceived(const QString &sessionId, const QString &method, const QJsonObject &params);
    void forget(const QString &sessionId);
    QString webSocketUrl(const QString &path) const;

    DevToolsClient &client_;
    quint16 ownPort_;
    QString browserId_;
    QHash<QString, QPointer<DevToolsPipeSession>> holders_;
    // The target of each client's session that has one (a page's, a worker's).
    QHash<QString, QString> targetOf_;
};
