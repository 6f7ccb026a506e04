/*
 * Opens a loopback port and serves the pages' DevTools on it. start() listens first, then builds
 * the access rules and the relay that accept() needs for each connection. A plain request goes
 * through serve() to the relay's discovery or gets a 404, while an upgrade goes straight to the
 * relay.
 */
#include "app/automation/DevToolsServer.h"

#include "app/automation/HttpConnection.h"

#include <QTcpSocket>

DevToolsServer::DevToolsServer(DevToolsClient &client) : client_(client) {
    connect(&listener_, &QTcpServer::newConnection, this, &DevToolsServer::accept);
}

bool DevToolsServer::start(quint16 port, const QString &token, QString *error) {
    if (!listener_.listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("--remote-debugging: port %1 cannot be opened (%2).")
                     .arg(port)
                     .arg(listener_.errorString());
        return false;
    }
    // The port is asked back from the listener: with port 0 the system picks one, and both objects
    // need the real number.
    access_ = std::make_unique<AutomationAccess>(token, listener_.serverPort());
    relay_ = std::make_unique<DevToolsPipeRelay>(client_, listener_.serverPort(), nullptr);
    return true;
}

void DevToolsServer::accept() {
    while (QTcpSocket *socket = listener_.nextPendingConnection()) {
        auto *connection = new HttpConnection(socket, *access_, this);
        // A refused connection skips the count and the hook that lowers it, so open_ stays
        // balanced.
        if (open_ >= maxConnections) {
            connection->refuse(AutomationReply::error(
                503, QStringLiteral("%1 connections are open; try again later.").arg(maxConnections)));
            continue;
        }
        ++open_;
        connect(connection, &QObject::destroyed, this, [this] { --open_; });
        connect(connection, &HttpConnection::received, this, &DevToolsServer::serve);
        connect(connection, &HttpConnection::upgradeAsked, relay_.get(), &DevToolsPipeRelay::upgrade);
    }
}

void DevToolsServer::serve(HttpConnection *connection, const HttpRequest &request) {
    if (PageRelay::isDiscovery(request.url.path()))
        relay_->discover(request, connection->answerer());
    else
        connection->answerer()(AutomationReply::error(
            404, QStringLiteral("This port serves the pages' DevTools only: /json/version, /json/list and "
                                "WebSocket sessions on /devtools/.")));
}
