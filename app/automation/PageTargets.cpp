#include "app/automation/PageTargets.h"

#include "app/automation/DevToolsProtocol.h"
#include "app/automation/InspectorRequest.h"
#include "core/WebView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

PageTargets::PageTargets(std::optional<int> inspectorPort) : inspectorPort_(inspectorPort) {}

QString PageTargets::of(const WebView *view) const {
    const QString own = view->devtoolsTargetId();
    return own.isEmpty() ? targets_.value(view) : own;
}

void PageTargets::find(WebView *view, Found found) {
    if (!inspectorPort_ || targets_.contains(view) || !view->devtoolsTargetId().isEmpty()) {
        found(of(view));
        return;
    }
    InspectorRequest::get(quint16(*inspectorPort_), QStringLiteral("/json/list"), this,
                          [this, view = QPointer<WebView>(view),
                           found = std::move(found)](const QByteArray &list, const QString &error) {
                              if (!view) {
                                  found({});
                                  return;
                              }
                              const QString target = error.isEmpty() ? chosen(list, view) : QString();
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
