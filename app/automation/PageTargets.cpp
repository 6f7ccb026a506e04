#include "app/automation/PageTargets.h"

#include "app/automation/DevToolsProtocol.h"
#include "core/WebView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>

namespace {

constexpr int inspectorTimeoutMs = 5000;

} // namespace

PageTargets::PageTargets(std::optional<int> inspectorPort) : inspectorPort_(inspectorPort) {}

void PageTargets::find(WebView *view, Found found) {
    if (!inspectorPort_ || targets_.contains(view)) {
        found(targets_.value(view));
        return;
    }
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(*inspectorPort_)));
    request.setTransferTimeout(inspectorTimeoutMs);
    QNetworkReply *reply = network_.get(request);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, view = QPointer<WebView>(view), found = std::move(found)] {
                reply->deleteLater();
                if (!view) {
                    found({});
                    return;
                }
                const QString target =
                    reply->error() == QNetworkReply::NoError ? chosen(reply->readAll(), view) : QString();
                if (!target.isEmpty() && !targets_.contains(view)) {
                    targets_.insert(view, target);
                    connect(view, &QObject::destroyed, this,
                            [this, key = view.data()] { targets_.remove(key); });
                }
                found(targets_.value(view));
            });
}

// The page target at the view's address that no other view holds; when several are, the one
// listed first.
QString PageTargets::chosen(const QByteArray &list, const WebView *view) const {
    const QList<QString> held = targets_.values();
    for (const QJsonValue &value : QJsonDocument::fromJson(list).array()) {
        const QJsonObject target = value.toObject();
        const QString id = target.value(QStringLiteral("id")).toString();
        const QString url = target.value(QStringLiteral("url")).toString();
        if (target.value(QStringLiteral("type")).toString() == QLatin1String("page") &&
            !DevToolsProtocol::isSpare(url) && !held.contains(id) && QUrl(url) == view->url())
            return id;
    }
    return {};
}
