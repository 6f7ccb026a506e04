/*
 * Decides by path and headers which requests belong to the DevTools relay, before an engine's own
 * relay looks for the target.
 */
#include "app/automation/PageRelay.h"

#include <QStringList>

bool PageRelay::isDiscovery(const QString &path) {
    static const QStringList paths{QStringLiteral("/json"), QStringLiteral("/json/list"),
                                   QStringLiteral("/json/version")};
    QString trimmed = path;
    // One trailing slash is forgiven: "/json/list/" counts as discovery, "/json//" does not.
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return paths.contains(trimmed);
}

std::optional<AutomationReply> PageRelay::upgradeRefusal(const HttpRequest &request) {
    const QString path = request.url.path();
    if (request.header("sec-websocket-key").isEmpty() || request.header("sec-websocket-version") != "13")
        return AutomationReply::error(
            400,
            QStringLiteral("A WebSocket upgrade needs a Sec-WebSocket-Key and Sec-WebSocket-Version 13."));
    // Only the prefix is checked, so passing here does not mean that the target exists; upgrade()
    // has to find that out.
    if (!isBrowserPath(path) && !path.startsWith(QLatin1String("/devtools/page/")))
        return AutomationReply::error(
            404, QStringLiteral("WebSocket connections go to /devtools/browser/ID or /devtools/page/ID."));
    return std::nullopt;
}

bool PageRelay::isBrowserPath(const QString &path) {
    return path.startsWith(QLatin1String("/devtools/browser/"));
}
