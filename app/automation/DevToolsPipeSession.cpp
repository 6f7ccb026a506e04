/*
 * Carries one WebSocket client's DevTools traffic to the browser's pipe and back. Attaching the
 * root session comes first, and its answer decides whether the upgrade is accepted or refused.
 * After that a client message passes the protocol filter and then toBrowser, which settles its
 * session and sends it; the answer gets its id back and returns through fromBrowser and the
 * filter. Commands the filter issues itself also go through toBrowser, so the filter sees their
 * answers too.
 */
#include "app/automation/DevToolsPipeSession.h"

#include "app/automation/DevToolsPipeSessions.h"
#include "app/automation/RelayClientSocket.h"
#include "app/automation/WebSocketFrame.h"

#include <QJsonDocument>

namespace {

const QString sessionIdKey = QStringLiteral("sessionId");

QByteArray text(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

DevToolsPipeSession::DevToolsPipeSession(QTcpSocket *client, const QByteArray &key, const QString &pageTarget,
                                         DevToolsPipeSessions &pipe, QObject *parent)
    : QObject(parent), pipe_(pipe), socket_(new RelayClientSocket(client, this)),
      protocol_(
          !pageTarget.isEmpty(), [this](const QJsonObject &message) { toClient(message); },
          [this](const QJsonObject &command) { toBrowser(command); }) {
    connect(socket_, &RelayClientSocket::messageReceived, this, &DevToolsPipeSession::fromClient);
    connect(socket_, &RelayClientSocket::ended, this, [this] {
        // The attach may still be unanswered here, with root_ empty. This leave then detaches
        // nothing, and left_ has the attach's answer call leave again with the session it brought.
        left_ = true;
        pipe_.leave(this, root_);
        deleteLater();
    });
    attach(key, pageTarget);
}

// The client hears the upgrade's answer once its root session is there.
void DevToolsPipeSession::attach(const QByteArray &key, const QString &pageTarget) {
    const QJsonObject command =
        pageTarget.isEmpty()
            ? QJsonObject{{QStringLiteral("method"), QStringLiteral("Target.attachToBrowserTarget")}}
            : QJsonObject{{QStringLiteral("method"), QStringLiteral("Target.attachToTarget")},
                          {QStringLiteral("params"), QJsonObject{{QStringLiteral("targetId"), pageTarget},
                                                                 {QStringLiteral("flatten"), true}}}};
    pipe_.send(this, command, [this, key](const QJsonObject &answer) {
        root_ = answer.value(QStringLiteral("result")).toObject().value(sessionIdKey).toString();
        // The answer can still come between the client's leaving and the deferred deletion; the
        // fresh root session is then given up instead of being offered to a socket that has ended.
        if (left_)
            pipe_.leave(this, root_);
        else if (root_.isEmpty())
            socket_->refuse(
                AutomationReply::error(502, QStringLiteral("The browser did not attach the relay: %1.")
                                                .arg(answer.value(QStringLiteral("error"))
                                                         .toObject()
                                                         .value(QStringLiteral("message"))
                                                         .toString())));
        else
            socket_->accept(key);
    });
}

void DevToolsPipeSession::fromClient(const WebSocketStream::Message &message) {
    const DevToolsProtocol::Verdict verdict = protocol_.fromClient(message.payload);
    if (verdict == DevToolsProtocol::Verdict::Kept)
        return;
    // PassOn may mean that the filter never parsed the payload, so text that is not JSON, or is an
    // array, is caught here and closes the connection.
    const QJsonDocument command = QJsonDocument::fromJson(message.payload.toByteArray());
    if (verdict == DevToolsProtocol::Verdict::NotACommand || !command.isObject()) {
        socket_->close(WebSocketFrame::CloseWrongData, QStringLiteral("A command must be a JSON object."));
        return;
    }
    toBrowser(command.object());
}

// Under the root session unless it names one of the client's own; a session the client does not hold
// is answered as the browser answers one that does not exist.
void DevToolsPipeSession::toBrowser(QJsonObject command) {
    // The id is taken off and kept in the callback, because ids chosen by separate clients may
    // coincide on the shared pipe: two clients can both send id 1, and each gets its own answer
    // back under 1.
    const QJsonValue id = command.take(QStringLiteral("id"));
    if (!command.contains(sessionIdKey))
        command.insert(sessionIdKey, root_);
    else if (!pipe_.holds(this, command.value(sessionIdKey).toString())) {
        toClient(
            {{QStringLiteral("id"), id},
             {sessionIdKey, command.value(sessionIdKey)},
             {QStringLiteral("error"),
              QJsonObject{{QStringLiteral("code"), -32001},
                          {QStringLiteral("message"), QStringLiteral("Session with given id not found.")}}}});
        return;
    }
    pipe_.send(this, command, [this, id](QJsonObject answer) {
        answer.insert(QStringLiteral("id"), id);
        fromBrowser(std::move(answer));
    });
}

void DevToolsPipeSession::fromBrowser(QJsonObject message) {
    // Messages for child sessions keep their sessionId, which tells the client which of its
    // sessions they belong to.
    if (message.value(sessionIdKey).toString() == root_)
        message.remove(sessionIdKey);
    const QByteArray bytes = text(message);
    if (protocol_.fromInspector(bytes) == DevToolsProtocol::Verdict::PassOn)
        socket_->sendText(bytes);
}

void DevToolsPipeSession::rootGone() {
    // Cleared so that the leave which follows the socket's end does not ask the browser to detach
    // a session it has already dropped.
    root_.clear();
    socket_->close(WebSocketFrame::CloseGoingAway, QStringLiteral("The target has gone."));
}

void DevToolsPipeSession::goAway(const QString &reason) {
    socket_->close(WebSocketFrame::CloseGoingAway, reason);
    socket_->flush();
}

void DevToolsPipeSession::toClient(const QJsonObject &message) {
    socket_->sendText(text(message));
}
