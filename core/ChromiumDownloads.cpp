/*
 * Denies downloads at once and on each reopened signal, for as long as the client lives.
 */
#include "core/ChromiumDownloads.h"

#include "platform/chromium/DevToolsClient.h"

#include <QPointer>

void ChromiumDownloads::denyIn(DevToolsClient &client) {
    // A QPointer turns null with its client, so a new one at the same address still counts as new.
    static QPointer<DevToolsClient> denied;
    if (denied == &client)
        return;
    denied = &client;
    // A browser started again has forgotten it.
    const auto deny = [&client] {
        client.send(QStringLiteral("Browser.setDownloadBehavior"),
                    {{QStringLiteral("behavior"), QStringLiteral("deny")}});
    };
    deny();
    QObject::connect(&client, &DevToolsClient::reopened, &client, deny);
}
