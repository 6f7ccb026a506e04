/*
 * Finds the DevTools target id of a view and remembers it in targets_ until the view is destroyed.
 * PageTargets::find() tries the remembered id, then the view's own, then the inspector's list,
 * where chosen() matches by address.
 */
#include "app/automation/PageTargets.h"

#include "app/automation/DevToolsProtocol.h"
#include "app/automation/InspectorRequest.h"
#include "core/WebView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

PageTargets::PageTargets(std::optional<int> inspectorPort) : inspectorPort_(inspectorPort) {}

// The callback runs before this returns unless the inspector has to be asked; then it runs later.
// An empty id means that no target was found.
void PageTargets::find(WebView *view, Found found) {
    if (targets_.contains(view)) {
        found(targets_.value(view));
        return;
    }
    if (const QString own = view->devtoolsTargetId(); !own.isEmpty()) {
        remember(view, own);
        found(own);
        return;
    }
    if (!inspectorPort_) {
        found({});
        return;
    }
    // The view is held by a QPointer because it may be destroyed before the list arrives.
    InspectorRequest::get(quint16(*inspectorPort_), QStringLiteral("/json/list"), this,
                          [this, view = QPointer<WebView>(view),
                           found = std::move(found)](const QByteArray &list, const QString &error) {
                              if (!view) {
                                  found({});
                                  return;
                              }
                              const QString target = error.isEmpty() ? chosen(list, view) : QString();
                              // Another lookup for the same view may have finished meanwhile; its
                              // target stands.
                              if (!target.isEmpty() && !targets_.contains(view))
                                  remember(view, target);
                              found(targets_.value(view));
                          });
}

void PageTargets::remember(WebView *view, const QString &target) {
    targets_.insert(view, target);
    // Dropping the entry frees the target for other views and keeps a new view at the same memory
    // address from inheriting it.
    connect(view, &QObject::destroyed, this, [this, view] { targets_.remove(view); });
}

// The page target at the view's address that no other view holds; when several are, the one
// listed first.
QString PageTargets::chosen(const QByteArray &list, const WebView *view) const {
    // Leaving out held ids gives two views at one address different targets.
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
