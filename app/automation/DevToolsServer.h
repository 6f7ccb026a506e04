#pragma once

#include "app/automation/AutomationAccess.h"
#include "app/automation/DevToolsPipeRelay.h"

#include <QTcpServer>

#include <memory>

class DevToolsClient;
class HttpConnection;

// --remote-debugging on the Chromium engine: the pages' DevTools protocol on a port of lumo-debug's
// own (127.0.0.1 only), through the relay over the browser's pipe and behind the automation
// endpoint's access rules and token. It serves discovery and WebSocket sessions, nothing else.
class DevToolsServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxConnections = 32;

    explicit DevToolsServer(DevToolsClient &client);

    // false with the reason when the port cannot be opened.
    bool start(quint16 port, const QString &token, QString *error);

private:
    void accept();
    void serve(HttpConnection *connection, const HttpRequest &request);

    DevToolsClient &client_;
    QTcpServer listener_;
    std::unique_ptr<AutomationAccess> access_;
    std::unique_ptr<DevToolsPipeRelay> relay_;
    qsizetype open_ = 0;
};
