#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class DevToolsClient;

// Every page target the run's Chromium makes waits at its start, before its first navigation
// (Target.setAutoAttach from the browser's own session, waiting for the debugger): a window a page
// opened (one with an opener) is closed before it sends a request; any other page runs on at once. The
// window's location loads in its opener's view (ChromiumNewWindows). One per client, set again when the
// browser is started again.
class ChromiumWindowHold : public QObject {
    Q_OBJECT
public:
    // Starts the hold on the client once; later calls do nothing.
    static void startFor(DevToolsClient &client);

private:
    explicit ChromiumWindowHold(DevToolsClient &client);
    void holdNewPages();
    void eventReceived(const QString &sessionId, const QString &method, const QJsonObject &params);
    void closeWindow(const QString &targetId, const QString &sessionId);

    DevToolsClient &client_;
};
