#pragma once

#include "app/automation/DevToolsPipeSessions.h"
#include "app/automation/PageRelay.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

class DevToolsClient;

// The Chromium engine's pages behind the endpoint's token, over the browser's own pipe (the browser
// opens no port): discovery answered from the pipe, and each WebSocket client given a DevTools
// session of its own on it (the browser's, or a page's). The pipe carries everyone's messages: the
// relay knows which client holds each session (DevToolsPipeSessions), so answers and events reach
// that client only, and a client reaches no session it does not hold (the pipe's own sessions, which
// the pages run on, least).
class DevToolsPipeRelay : public QObject, public PageRelay {
    Q_OBJECT
public:
    DevToolsPipeRelay(DevToolsClient &client, quint16 ownPort, QObject *parent);
    ~DevToolsPipeRelay() override;

    void discover(const HttpRequest &request, const AutomationAnswer &answer) override;
    void upgrade(HttpConnection *connection, const HttpRequest &request) override;

private:
    using Made = std::function<AutomationReply(const QJsonObject &result)>;
    // The browser's answer to a command made into the endpoint's; 502 when the browser did not answer.
    void askBrowser(const QString &method, const AutomationAnswer &answer, Made made);
    AutomationReply versionReply(const QJsonObject &version) const;
    AutomationReply listReply(const QJsonObject &targets) const;
    void relayToPage(HttpConnection *connection, const HttpRequest &request);
    void relay(HttpConnection *connection, const HttpRequest &request, const QString &pageTarget);
    void eventReceived(const QString &sessionId, const QString &method, const QJsonObject &params);
    QString webSocketUrl(const QString &path) const;

    DevToolsClient &client_;
    quint16 ownPort_;
    QString browserId_;
    DevToolsPipeSessions sessions_;
};
