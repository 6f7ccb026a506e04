#pragma once

#include "app/automation/AutomationAccess.h"
#include "app/automation/AutomationEndpoint.h"
#include "app/automation/HttpRequest.h"

#include <QList>
#include <QTcpServer>

#include <memory>
#include <optional>

class AppDelegate;
class PageRelay;
class HttpConnection;

// The automation endpoint: JSON over HTTP/1.1 on 127.0.0.1 only. Every request passes the access
// rules before any route sees it, and before its body is read; a route answers once, now or later
// (long polls, waits). The pages' DevTools protocol is relayed behind the same rules: QtWebEngine's
// inspector when it is open, the Chromium engine's pipe always.
class AutomationServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxConnections = 32;

    AutomationServer(AppDelegate *delegate, std::optional<int> devtoolsPort);
    ~AutomationServer() override;

    // Listens on the port (0 picks a free one); false with the reason when it cannot.
    bool start(quint16 port, const QString &token, QString *error);
    quint16 port() const { return listener_.serverPort(); }
    AutomationEndpoint &endpoint() { return endpoint_; }

private:
    void accept();
    bool makeRoom();
    void serve(HttpConnection *connection, const HttpRequest &request);
    void upgrade(HttpConnection *connection, const HttpRequest &request);

    QTcpServer listener_;
    AutomationEndpoint endpoint_;
    std::optional<int> devtoolsPort_;
    std::unique_ptr<AutomationAccess> access_;
    std::unique_ptr<PageRelay> relay_;
    QList<HttpConnection *> connections_;
};
