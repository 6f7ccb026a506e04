#include "core/ChromiumWindowHold.h"

#include "platform/chromium/DevToolsClient.h"

#include <QJsonArray>
#include <QPointer>

void ChromiumWindowHold::startFor(DevToolsClient &client) {
    if (!client.findChild<ChromiumWindowHold *>(QString(), Qt::FindDirectChildrenOnly))
        new ChromiumWindowHold(client);
}

ChromiumWindowHold::ChromiumWindowHold(DevToolsClient &client) : QObject(&client), client_(client) {
    connect(&client, &DevToolsClient::eventReceived, this, &ChromiumWindowHold::eventReceived);
    connect(&client, &DevToolsClient::reopened, this, &ChromiumWindowHold::holdNewPages);
    holdNewPages();
}

void ChromiumWindowHold::holdNewPages() {
    client_.send(QStringLiteral("Target.setAutoAttach"),
                 {{QStringLiteral("autoAttach"), true},
                  {QStringLiteral("waitForDebuggerOnStart"), true},
                  {QStringLiteral("flatten"), true},
                  {QStringLiteral("filter"),
                   QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("page")}}}}});
}

// Only the browser's own session's attachments of new targets: a page already there when the hold
// began does not wait, and an attachment of the views' own (Target.attachToTarget) is theirs.
void ChromiumWindowHold::eventReceived(const QString &sessionId, const QString &method,
                                       const QJsonObject &params) {
    if (!sessionId.isEmpty() || method != QLatin1String("Target.attachedToTarget") ||
        !params.value(QStringLiteral("waitingForDebugger")).toBool())
        return;
    const QJsonObject target = params.value(QStringLiteral("targetInfo")).toObject();
    const QString attached = params.value(QStringLiteral("sessionId")).toString();
    if (target.value(QStringLiteral("openerId")).toString().isEmpty()) {
        client_.send(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, attached);
        client_.send(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), attached}});
        return;
    }
    closeWindow(target.value(QStringLiteral("targetId")).toString(), attached);
}

// A window left waiting keeps its opener's renderer waiting too when they share it (the page then
// takes no more input), so it is let run once it is closing: closed first, which keeps a window in
// its opener's renderer from starting its navigation, and its requests held (never answered) for
// one in a renderer of its own, which starts before the close reaches it.
void ChromiumWindowHold::closeWindow(const QString &targetId, const QString &sessionId) {
    QPointer<DevToolsClient> client(&client_);
    client_.send(
        QStringLiteral("Fetch.enable"),
        {{QStringLiteral("patterns"),
          QJsonArray{QJsonObject{{QStringLiteral("urlPattern"), QStringLiteral("*")}}}}},
        sessionId, [client, targetId, sessionId](const QJsonObject &, const QString &) {
            if (!client)
                return;
            client->send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), targetId}});
            client->send(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, sessionId);
        });
}
