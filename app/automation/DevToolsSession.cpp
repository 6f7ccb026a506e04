#include "app/automation/DevToolsSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

constexpr int closeWaitMs = 2000;

const QString spareMark = QStringLiteral("lumo-debug-spare-web-view");

// Commands the engine refuses that a browser with one default context accepts with nothing to say.
const QSet<QString> &answeredHere() {
    static const QSet<QString> methods{QStringLiteral("Browser.setDownloadBehavior")};
    return methods;
}

QString text(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject targetInfo(const QJsonObject &message) {
    return message.value(QStringLiteral("params")).toObject().value(QStringLiteral("targetInfo")).toObject();
}

} // namespace

DevToolsSession::DevToolsSession(QWebSocket *client, const QUrl &inspector, QObject *parent)
    : QObject(parent), client_(client) {
    client_->setParent(this);
    client_->setMaxAllowedIncomingMessageSize(maxClientMessageBytes);
    connect(client_, &QWebSocket::textMessageReceived, this, &DevToolsSession::fromClient);
    connect(client_, &QWebSocket::binaryMessageReceived, this, [this] {
        end(QWebSocketProtocol::CloseCodeDatatypeNotSupported,
            QStringLiteral("The DevTools protocol is carried in text frames only."));
    });
    connect(client_, &QWebSocket::disconnected, this, [this] {
        end(QWebSocketProtocol::CloseCodeNormal, {});
        deleteLater();
    });
    connect(&inspector_, &QWebSocket::connected, this, [this] {
        for (const QString &message : std::as_const(waiting_))
            inspector_.sendTextMessage(message);
        waiting_.clear();
        waitingBytes_ = 0;
    });
    connect(&inspector_, &QWebSocket::textMessageReceived, this, &DevToolsSession::fromInspector);
    connect(&inspector_, &QWebSocket::disconnected, this, [this] {
        end(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("The web inspector went away."));
    });
    connect(&inspector_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
        end(QWebSocketProtocol::CloseCodeGoingAway,
            QStringLiteral("The web inspector cannot be reached (%1).").arg(inspector_.errorString()));
    });
    inspector_.open(inspector);
}

DevToolsSession::~DevToolsSession() = default;

bool DevToolsSession::isSpare(const QString &url) {
    return url.contains(spareMark);
}

void DevToolsSession::fromClient(const QString &message) {
    // Only the few commands that the relay looks at are read; the rest pass as they came.
    if (message.contains(QLatin1String("Browser.")) || message.contains(QLatin1String("Target."))) {
        const QJsonObject command = QJsonDocument::fromJson(message.toUtf8()).object();
        if (command.isEmpty()) {
            end(QWebSocketProtocol::CloseCodeWrongDatatype,
                QStringLiteral("A command must be a JSON object."));
            return;
        }
        if (answerForEngine(command))
            return;
    }
    toInspector(message);
}

bool DevToolsSession::answerForEngine(const QJsonObject &command) {
    const QString method = command.value(QStringLiteral("method")).toString();
    const QJsonObject params = command.value(QStringLiteral("params")).toObject();
    const bool browserLevel = !command.contains(QStringLiteral("sessionId"));
    if (browserLevel && method == QLatin1String("Target.setDiscoverTargets"))
        clientDiscovers_ = params.value(QStringLiteral("discover")).toBool();
    if (browserLevel && method == QLatin1String("Target.setAutoAttach")) {
        autoAttach_ = params.value(QStringLiteral("autoAttach")).toBool();
        // Target events say when the spare becomes a page, so that an attaching client gets it.
        if (autoAttach_ && !discovering_) {
            discovering_ = true;
            ownCommand(QStringLiteral("Target.setDiscoverTargets"), {{QStringLiteral("discover"), true}});
        }
    }
    if (!answeredHere().contains(method))
        return false;
    QJsonObject answer{{QStringLiteral("id"), command.value(QStringLiteral("id"))},
                       {QStringLiteral("result"), QJsonObject()}};
    if (command.contains(QStringLiteral("sessionId")))
        answer.insert(QStringLiteral("sessionId"), command.value(QStringLiteral("sessionId")));
    toClient(answer);
    return true;
}

void DevToolsSession::fromInspector(const QString &message) {
    bool mayConcernRelay = message.contains(QLatin1String("Target")) ||
                           message.contains(QLatin1String("targetInfos")) ||
                           (!ownIds_.isEmpty() && message.contains(QLatin1String("\"id\":15")));
    for (auto it = hiddenSessions_.cbegin(); !mayConcernRelay && it != hiddenSessions_.cend(); ++it)
        mayConcernRelay = message.contains(*it);
    if (!mayConcernRelay) {
        toClient(message);
        return;
    }
    QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    if (ownIds_.remove(object.value(QStringLiteral("id")).toInt(-1)) || concernsSpare(object))
        return;
    if (object.value(QStringLiteral("result")).toObject().contains(QStringLiteral("targetInfos"))) {
        toClient(withoutSpare(object));
        return;
    }
    toClient(message);
}

// True when the message is about the spare (then it is not passed on), after acting on it.
bool DevToolsSession::concernsSpare(const QJsonObject &message) {
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString session = message.value(QStringLiteral("sessionId")).toString();
    if (hiddenSessions_.contains(session))
        return true;
    const QJsonObject info = targetInfo(message);
    const QString target = info.value(QStringLiteral("targetId")).toString();
    const bool spareNow = isSpare(info.value(QStringLiteral("url")).toString());
    if (method == QLatin1String("Target.attachedToTarget")) {
        if (spareNow || hiddenTargets_.contains(target)) {
            hideAttached(params, session);
            return true;
        }
        sessionOfTarget_.insert(target, params.value(QStringLiteral("sessionId")).toString());
        return false;
    }
    if (method == QLatin1String("Target.detachedFromTarget")) {
        const QString detached = params.value(QStringLiteral("sessionId")).toString();
        sessionOfTarget_.remove(params.value(QStringLiteral("targetId")).toString());
        return hiddenSessions_.remove(detached);
    }
    if (method == QLatin1String("Target.targetDestroyed")) {
        const QString destroyed = params.value(QStringLiteral("targetId")).toString();
        return hiddenTargets_.remove(destroyed) || !clientDiscovers_;
    }
    if (method != QLatin1String("Target.targetCreated") &&
        method != QLatin1String("Target.targetInfoChanged"))
        return false;
    const bool hidden = hiddenTargets_.contains(target);
    if (spareNow && !hidden) {
        hiddenTargets_.insert(target);
        if (method == QLatin1String("Target.targetInfoChanged")) {
            // A page already shown became the spare: to the client it has gone.
            if (const QString attached = sessionOfTarget_.take(target); !attached.isEmpty()) {
                hiddenSessions_.insert(attached);
                toClient(QJsonObject{
                    {QStringLiteral("method"), QStringLiteral("Target.detachedFromTarget")},
                    {QStringLiteral("params"), QJsonObject{{QStringLiteral("sessionId"), attached},
                                                           {QStringLiteral("targetId"), target}}}});
                ownCommand(QStringLiteral("Target.detachFromTarget"),
                           {{QStringLiteral("sessionId"), attached}});
            }
            if (clientDiscovers_)
                toClient(QJsonObject{
                    {QStringLiteral("method"), QStringLiteral("Target.targetDestroyed")},
                    {QStringLiteral("params"), QJsonObject{{QStringLiteral("targetId"), target}}}});
        }
        return true;
    }
    if (!spareNow && hidden) {
        revealTarget(info);
        return true;
    }
    return hidden || !clientDiscovers_;
}

// The spare must not wait for a debugger that its client never hears of.
void DevToolsSession::hideAttached(const QJsonObject &params, const QString &outerSession) {
    const QString session = params.value(QStringLiteral("sessionId")).toString();
    hiddenTargets_.insert(targetInfo(QJsonObject{{QStringLiteral("params"), params}})
                              .value(QStringLiteral("targetId"))
                              .toString());
    hiddenSessions_.insert(session);
    if (params.value(QStringLiteral("waitingForDebugger")).toBool())
        ownCommand(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, session);
    ownCommand(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), session}},
               outerSession);
}

// The spare has become a page: the client hears of it as of a new one.
void DevToolsSession::revealTarget(const QJsonObject &info) {
    const QString target = info.value(QStringLiteral("targetId")).toString();
    hiddenTargets_.remove(target);
    if (clientDiscovers_)
        toClient(QJsonObject{{QStringLiteral("method"), QStringLiteral("Target.targetCreated")},
                             {QStringLiteral("params"), QJsonObject{{QStringLiteral("targetInfo"), info}}}});
    if (autoAttach_)
        ownCommand(QStringLiteral("Target.attachToTarget"),
                   {{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}});
}

QJsonObject DevToolsSession::withoutSpare(QJsonObject answer) const {
    QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    QJsonArray shown;
    for (const QJsonValue &info : result.value(QStringLiteral("targetInfos")).toArray())
        if (!isSpare(info.toObject().value(QStringLiteral("url")).toString()) &&
            !hiddenTargets_.contains(info.toObject().value(QStringLiteral("targetId")).toString()))
            shown.append(info);
    result.insert(QStringLiteral("targetInfos"), shown);
    answer.insert(QStringLiteral("result"), result);
    return answer;
}

int DevToolsSession::ownCommand(const QString &method, const QJsonObject &params, const QString &session) {
    const int id = nextOwnId_++;
    ownIds_.insert(id);
    QJsonObject command{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!session.isEmpty())
        command.insert(QStringLiteral("sessionId"), session);
    toInspector(command);
    return id;
}

void DevToolsSession::toClient(const QJsonObject &message) {
    toClient(text(message));
}

void DevToolsSession::toClient(const QString &message) {
    if (ended_)
        return;
    client_->sendTextMessage(message);
    if (client_->bytesToWrite() > maxBufferedBytes)
        end(QWebSocketProtocol::CloseCodePolicyViolated,
            QStringLiteral("The client reads too slowly: more than 64 MB waited to be sent to it."));
}

void DevToolsSession::toInspector(const QJsonObject &command) {
    toInspector(text(command));
}

void DevToolsSession::toInspector(const QString &message) {
    if (ended_)
        return;
    if (inspector_.state() != QAbstractSocket::ConnectedState) {
        waiting_.append(message);
        waitingBytes_ += message.size();
    } else {
        inspector_.sendTextMessage(message);
    }
    if (inspector_.bytesToWrite() + waitingBytes_ > maxBufferedBytes)
        end(QWebSocketProtocol::CloseCodePolicyViolated,
            QStringLiteral("The web inspector reads too slowly: more than 64 MB waited to be sent to it."));
}

void DevToolsSession::end(QWebSocketProtocol::CloseCode code, const QString &reason) {
    if (ended_)
        return;
    ended_ = true;
    client_->close(code, reason);
    inspector_.close();
    // Gone once the client has read the reason and closed too, or after a while when it does not.
    QTimer::singleShot(closeWaitMs, this, &QObject::deleteLater);
}
