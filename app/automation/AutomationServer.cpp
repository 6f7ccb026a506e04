#include "app/automation/AutomationServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    default:
        return QStringLiteral("OTHER");
    }
}

// Writes the reply once, and only while the client is still connected.
AutomationAnswer answerOn(QHttpServerResponder &&responder, QTcpSocket *socket) {
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    return [held, socket = QPointer<QTcpSocket>(socket),
            answered = std::make_shared<bool>(false)](const AutomationReply &reply) {
        if (*answered || !socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        *answered = true;
        held->write(reply.body, reply.contentType,
                    static_cast<QHttpServerResponder::StatusCode>(reply.status));
    };
}

} // namespace

AutomationServer::AutomationServer(AppDelegate *delegate, std::optional<int> devtoolsPort)
    : routes_(delegate, devtoolsPort) {}

AutomationServer::~AutomationServer() = default;

bool AutomationServer::start(quint16 port, const QString &token, QString *error) {
    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("--automation: port %1 cannot be opened (%2).")
                     .arg(port)
                     .arg(server->errorString());
        delete server;
        return false;
    }
    bind(server);
    port_ = server->serverPort();
    access_ = std::make_unique<AutomationAccess>(token, port_);
    return true;
}

bool AutomationServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    AutomationAnswer answer = answerOn(makeResponder(request, socket), socket);
    if (const auto refusal = access_->check(request.headers(), request.body().size())) {
        answer(AutomationReply::error(refusal->status, refusal->error));
        return true;
    }
    routes_.run(methodName(request.method()), request.url().path(), request.query(), request.body(),
                std::move(answer));
    return true;
}

void AutomationServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    answerOn(makeResponder(request, socket),
             socket)(AutomationReply::error(404, QStringLiteral("No such route.")));
}
