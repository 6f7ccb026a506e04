#pragma once

#include "app/automation/AutomationAccess.h"
#include "app/automation/AutomationRoutes.h"

#include <QAbstractHttpServer>

#include <memory>
#include <optional>

class AppDelegate;

// The automation endpoint: JSON over HTTP/1.1 on 127.0.0.1 only. Every request passes the access
// rules before any route sees it; a route answers once, now or later (long polls, waits).
class AutomationServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    AutomationServer(AppDelegate *delegate, std::optional<int> devtoolsPort);
    ~AutomationServer() override;

    // Listens on the port (0 picks a free one); false with the reason when it cannot.
    bool start(quint16 port, const QString &token, QString *error);
    quint16 port() const { return port_; }
    AutomationRoutes &routes() { return routes_; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    AutomationRoutes routes_;
    std::unique_ptr<AutomationAccess> access_;
    quint16 port_ = 0;
};
