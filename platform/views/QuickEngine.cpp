#include "platform/views/QuickEngine.h"

#include "platform/views/ScreenScale.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <QDebug>

namespace {

QQmlEngine *&instance() {
    static QQmlEngine *engine = nullptr; // lives until exit, like the application
    return engine;
}

} // namespace

QQmlEngine &QuickEngine::engine() {
    if (!instance()) {
        ScreenScale::registerForQml();
        instance() = new QQmlEngine;
    }
    return *instance();
}

void QuickEngine::end() {
    delete instance();
    instance() = nullptr;
}

QQuickItem *QuickEngine::create(const QUrl &source, QQuickItem *parent, const QVariantMap &properties) {
    QQmlComponent component(&engine(), source, QQmlComponent::PreferSynchronous);
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        qWarning().noquote() << "Cannot create" << source.toString() << ":" << component.errorString();
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    // A parent item does not own its children: the item also becomes the parent's child object, so
    // that it ends with the view it was made for.
    item->setParent(parent);
    item->setParentItem(parent);
    return item;
}

void QuickEngine::cover(QQuickItem *item, QQuickItem *area, const Placement &placement) {
    // One keeper per item holds the connections: covering again, or leaving the parent, ends them.
    static const QString keeperName = QStringLiteral("lumoCoverKeeper");
    delete item->findChild<QObject *>(keeperName, Qt::FindDirectChildrenOnly);
    QQuickItem *parent = item->parentItem();
    if (!area || !parent)
        return;
    auto *keeper = new QObject(item);
    keeper->setObjectName(keeperName);
    const auto place = [item, area, parent, placement] {
        const QRectF rect = area == parent ? QRectF(QPointF(0, 0), parent->size())
                                           : area->mapRectToItem(parent, QRectF(QPointF(0, 0), area->size()));
        const QRectF placed = placement ? placement(rect) : rect;
        item->setPosition(placed.topLeft());
        item->setSize(placed.size());
    };
    place();
    for (const auto changed : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                               &QQuickItem::heightChanged})
        QObject::connect(area, changed, keeper, place);
    QObject::connect(item, &QQuickItem::parentChanged, keeper, &QObject::deleteLater);
}

void QuickEngine::fillParent(QQuickItem *item) {
    cover(item, item->parentItem());
}
