/*
 * Accepts connections on the local host and hands what arrives on them either to the endpoint's
 * routes or to a relay for the DevTools protocol. start() must succeed first, since it makes the
 * access rules that every connection is given and picks the relay, if there is one. From then on
 * accept() keeps the number of connections within its limit, and serve() and upgrade() pass on
 * plain requests and protocol upgrades.
 */
#include "app/automation/AutomationServer.h"

#include "app/automation/DevToolsPipeRelay.h"
#include "app/automation/DevToolsRelay.h"
#include "app/automation/HttpConnection.h"
#include "platform/chromium/ChromiumBrowser.h"

#include <QTcpSocket>

AutomationServer::AutomationServer(AppDelegate *delegate, std::optional<int> devtoolsPort)
    : endpoint_(delegate, devtoolsPort), devtoolsPort_(devtoolsPort) {
    connect(&listener_, &QTcpServer::newConnection, this, &AutomationServer::accept);
}

AutomationServer::~AutomationServer() = default;

bool AutomationServer::start(quint16 port, const QString &token, QString *error) {
    if (!listener_.listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("--automation: port %1 cannot be opened (%2).")
                     .arg(port)
                     .arg(listener_.errorString());
        return false;
    }
    // The port is read back from the listener because a requested port of 0 is replaced by a free
    // one, known only after listening. Connections are accepted from the event loop, so none is
    // handled before this object exists.
    access_ = std::make_unique<AutomationAccess>(token, this->port());
    if (ChromiumBrowser *browser = ChromiumBrowser::shared()) {
        // The relay gets no parent because the unique pointer owns it. The Chromium engine goes
        // before a DevTools port given at the start, and the endpoint is then told this server's
        // own port, where the relay answers.
        relay_ = std::make_unique<DevToolsPipeRelay>(browser->client(), this->port(), nullptr);
        endpoint_.setDevtoolsPort(this->port());
    } else if (devtoolsPort_)
        relay_ = std::make_unique<DevToolsRelay>(quint16(*devtoolsPort_), this->port(), nullptr);
    return true;
}

void AutomationServer::accept() {
    while (QTcpSocket *socket = listener_.nextPendingConnection()) {
        auto *connection = new HttpConnection(socket, *access_, this);
        // The limit is tested before the new connection joins the list. With 32 open and one of
        // them idle, that one is closed and the newcomer is taken; with all 32 busy, the newcomer
        // gets the 503 and never enters the list.
        if (connections_.size() >= maxConnections && !makeRoom()) {
            connection->refuse(AutomationReply::error(
                503,
                QStringLiteral("%1 connections are open and busy; try again later.").arg(maxConnections)));
            continue;
        }
        connections_.append(connection);
        // Only the pointer's value is used here, as the connection is already being destroyed when
        // the signal comes.
        connect(connection, &QObject::destroyed, this,
                [this, connection] { connections_.removeOne(connection); });
        connect(connection, &HttpConnection::received, this, &AutomationServer::serve);
        connect(connection, &HttpConnection::upgradeAsked, this, &AutomationServer::upgrade);
    }
}

// Closes the connection idle longest, one that never passed the access rules first; false when every
// connection has a request in hand.
bool AutomationServer::makeRoom() {
    HttpConnection *chosen = nullptr;
    for (HttpConnection *candidate : std::as_const(connections_)) {
        if (candidate->isBusy())
            continue;
        // Pairs compare by their first part, and false sorts before true. A connection that has
        // not passed the access rules is therefore chosen even when one that has passed them has
        // been idle far longer; the idle time decides only between equals.
        const auto rank = [](HttpConnection *c) { return std::pair(c->isTrusted(), c->idleSince()); };
        if (!chosen || rank(candidate) < rank(chosen))
            chosen = candidate;
    }
    if (!chosen)
        return false;
    // Taken off the list at once, so the count is right when accept() appends the newcomer; the
    // later removal on destruction then finds nothing.
    connections_.removeOne(chosen);
    chosen->refuse(
        AutomationReply::error(503, QStringLiteral("Closed to make room for a newer connection.")));
    return true;
}

void AutomationServer::serve(HttpConnection *connection, const HttpRequest &request) {
    const QString path = request.url.path();
    // Discovery paths are taken out before the routes, so the endpoint never sees them, whether or
    // not a relay is there.
    if (PageRelay::isDiscovery(path)) {
        if (relay_)
            relay_->discover(request, connection->answerer());
        else
            connection->answerer()(AutomationReply::error(
                404, QStringLiteral("The web inspector is not open (start with --remote-debugging).")));
        return;
    }
    endpoint_.run(QString::fromLatin1(request.method), path, QUrlQuery(request.url), request.body,
                  connection->answerer());
}

void AutomationServer::upgrade(HttpConnection *connection, const HttpRequest &request) {
    if (!relay_) {
        connection->refuse(AutomationReply::error(
            404, QStringLiteral("The web inspector is not open (start with --remote-debugging).")));
        return;
    }
    relay_->upgrade(connection, request);
}
