/*
 * Offers the browser's DevTools protocol, reached through one shared client, to many WebSocket
 * clients. Discovery requests are answered from what the browser reports, with addresses that lead
 * back to this relay. An upgrade to one of those addresses makes a session object, a child of the
 * relay, which takes over the connection. The session registry records which of these objects
 * holds each browser session, and incoming events are passed to the holder found there.
 */
#include "app/automation/DevToolsPipeRelay.h"

#include "app/automation/DevToolsPipeSession.h"
#include "app/automation/DevToolsProtocol.h"
#include "app/automation/HttpConnection.h"
#include "platform/chromium/DevToolsClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUuid>

namespace {

const QString sessionIdKey = QStringLiteral("sessionId");

// What a DevTools list shows: the pages and workers of the application, not the browser's own parts.
bool isListed(const QJsonObject &info) {
    static const QStringList unlisted{QStringLiteral("browser"), QStringLiteral("tab"),
                                      QStringLiteral("browser_ui")};
    return !unlisted.contains(info.value(QStringLiteral("type")).toString()) &&
           !DevToolsProtocol::isSpare(info.value(QStringLiteral("url")).toString());
}

} // namespace

// The browser id is made anew for each relay, so a browser address kept from an earlier one is
// answered with 404.
DevToolsPipeRelay::DevToolsPipeRelay(DevToolsClient &client, quint16 ownPort, QObject *parent)
    : QObject(parent), client_(client), ownPort_(ownPort),
      browserId_(QUuid::createUuid().toString(QUuid::WithoutBraces)), sessions_(client) {
    connect(&client_, &DevToolsClient::eventReceived, this, &DevToolsPipeRelay::eventReceived);
}

DevToolsPipeRelay::~DevToolsPipeRelay() {
    // Sessions are told while the relay's members still exist. Left to QObject, the children would
    // be deleted only after the session registry they were given.
    for (DevToolsPipeSession *session : findChildren<DevToolsPipeSession *>(Qt::FindDirectChildrenOnly))
        session->goAway(QStringLiteral("lumo-debug quits."));
}

void DevToolsPipeRelay::discover(const HttpRequest &request, const AutomationAnswer &answer) {
    if (request.method != "GET") {
        answer(AutomationReply::error(405, QStringLiteral("The DevTools discovery is read with GET.")));
        return;
    }
    // Any discovery path that does not start with "/json/version" is answered with the list of
    // targets.
    if (request.url.path().startsWith(QLatin1String("/json/version")))
        askBrowser(QStringLiteral("Browser.getVersion"), answer,
                   [this](const QJsonObject &version) { return versionReply(version); });
    else
        askBrowser(QStringLiteral("Target.getTargets"), answer,
                   [this](const QJsonObject &targets) { return listReply(targets); });
}

// Returns at once; the answer is given when the browser replies. The maker runs only on success,
// and an error becomes a 502 that carries the browser's reason.
void DevToolsPipeRelay::askBrowser(const QString &method, const AutomationAnswer &answer, Made made) {
    client_.send(
        method, {}, {}, [answer, made = std::move(made)](const QJsonObject &result, const QString &error) {
            answer(error.isEmpty() ? made(result)
                                   : AutomationReply::error(
                                         502, QStringLiteral("The browser did not answer (%1).").arg(error)));
        });
}

AutomationReply DevToolsPipeRelay::versionReply(const QJsonObject &version) const {
    return AutomationReply::json(
        {{QStringLiteral("Browser"), version.value(QStringLiteral("product"))},
         {QStringLiteral("Protocol-Version"), version.value(QStringLiteral("protocolVersion"))},
         {QStringLiteral("User-Agent"), version.value(QStringLiteral("userAgent"))},
         {QStringLiteral("V8-Version"), version.value(QStringLiteral("jsVersion"))},
         {QStringLiteral("webSocketDebuggerUrl"),
          webSocketUrl(QStringLiteral("/devtools/browser/") + browserId_)}});
}

AutomationReply DevToolsPipeRelay::listReply(const QJsonObject &targets) const {
    QJsonArray list;
    for (const QJsonValue &value : targets.value(QStringLiteral("targetInfos")).toArray()) {
        const QJsonObject info = value.toObject();
        if (!isListed(info))
            continue;
        // The target id is also the last part of the page's WebSocket address, from which
        // relayToPage() cuts it out again.
        const QString id = info.value(QStringLiteral("targetId")).toString();
        list.append(QJsonObject{
            {QStringLiteral("description"), QString()},
            {QStringLiteral("id"), id},
            {QStringLiteral("title"), info.value(QStringLiteral("title"))},
            {QStringLiteral("type"), info.value(QStringLiteral("type"))},
            {QStringLiteral("url"), info.value(QStringLiteral("url"))},
            {QStringLiteral("webSocketDebuggerUrl"), webSocketUrl(QStringLiteral("/devtools/page/") + id)}});
    }
    return {200, QJsonDocument(list).toJson(QJsonDocument::Compact), "application/json"};
}

void DevToolsPipeRelay::upgrade(HttpConnection *connection, const HttpRequest &request) {
    // The general checks come first, then the kind of path. A page path needs a question to the
    // browser, while a browser path is settled here by comparing it with the relay's own id.
    if (const auto refusal = upgradeRefusal(request)) {
        connection->refuse(*refusal);
        return;
    }
    const QString path = request.url.path();
    if (!isBrowserPath(path)) {
        relayToPage(connection, request);
        return;
    }
    if (path != QStringLiteral("/devtools/browser/") + browserId_) {
        connection->refuse(AutomationReply::error(404, QStringLiteral("There is no target %1.").arg(path)));
        return;
    }
    // An empty page target stands for the browser itself.
    relay(connection, request, {});
}

// To a page the list shows.
void DevToolsPipeRelay::relayToPage(HttpConnection *connection, const HttpRequest &request) {
    const QString path = request.url.path();
    const QString target = path.mid(QStringLiteral("/devtools/page/").size());
    // The browser replies later, so the request is captured by copy and the connection by a
    // guarded pointer, which turns null if the client leaves in the meantime.
    client_.send(QStringLiteral("Target.getTargetInfo"), {{QStringLiteral("targetId"), target}}, {},
                 [this, connection = QPointer<HttpConnection>(connection), request, path,
                  target](const QJsonObject &result, const QString &error) {
                     if (!connection)
                         return;
                     // The filter of the list applies here too: a target that the list leaves out
                     // gets the same 404 as one that does not exist, even when the client knows
                     // its id.
                     if (!error.isEmpty() || !isListed(result.value(QStringLiteral("targetInfo")).toObject()))
                         connection->refuse(
                             AutomationReply::error(404, QStringLiteral("There is no target %1.").arg(path)));
                     else
                         relay(connection, request, target);
                 });
}

void DevToolsPipeRelay::relay(HttpConnection *connection, const HttpRequest &request,
                              const QString &pageTarget) {
    // The relay is the parent and so the owner, which is also how the destructor finds the
    // sessions. The HTTP connection gives up its hold first, as the session carries on with what
    // it released.
    new DevToolsPipeSession(connection->release(), request.header("sec-websocket-key"), pageTarget, sessions_,
                            this);
}

// Events of the pipe's own sessions (no holder) are not relayed; a client's root session detached
// by the browser (its page has gone) ends that client.
void DevToolsPipeRelay::eventReceived(const QString &sessionId, const QString &method,
                                      const QJsonObject &params) {
    // An event without a session id comes from the browser itself, and a detachment there concerns
    // a session that the relay's side attached directly. It is forgotten before its holder is
    // told, so the registry no longer leads to a client that is ending. The event itself is not
    // passed on.
    if (sessionId.isEmpty() && method == QLatin1String("Target.detachedFromTarget")) {
        const QString detached = params.value(sessionIdKey).toString();
        if (auto *holder = qobject_cast<DevToolsPipeSession *>(sessions_.holder(detached))) {
            sessions_.forget(detached);
            holder->rootGone();
        }
        return;
    }
    auto *holder = qobject_cast<DevToolsPipeSession *>(sessions_.holder(sessionId));
    if (!holder)
        return;
    // A session attached from within a held one gets the same holder. If session A, held by a
    // client, reports that B is attached, later events of B find that client too, and so do those
    // of sessions attached under B. Without this they would count as having no holder and be
    // dropped.
    if (method == QLatin1String("Target.attachedToTarget"))
        sessions_.hold(params.value(sessionIdKey).toString(), holder,
                       params.value(QStringLiteral("targetInfo"))
                           .toObject()
                           .value(QStringLiteral("targetId"))
                           .toString());
    else if (method == QLatin1String("Target.detachedFromTarget"))
        sessions_.forget(params.value(sessionIdKey).toString());
    // The registry is brought up to date before the holder hears of the event, so whatever the
    // holder does in response meets the new state. The session id goes along because one holder
    // may have several sessions.
    holder->fromBrowser(
        {{QStringLiteral("method"), method}, {QStringLiteral("params"), params}, {sessionIdKey, sessionId}});
}

QString DevToolsPipeRelay::webSocketUrl(const QString &path) const {
    // The port is the endpoint's own, which brings clients back through this relay. The path is
    // filled in last, so a percent sign and digit within it are not taken for a placeholder.
    return QStringLiteral("ws://127.0.0.1:%1%2").arg(ownPort_).arg(path);
}
