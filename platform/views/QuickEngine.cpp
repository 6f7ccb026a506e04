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

void QuickEngine::fillParent(QQuickItem *item) {
    QQuickItem *parent = item->parentItem();
    if (!parent)
        return;
    item->setPosition(QPointF(0, 0));
    item->setSize(parent->size());
    QObject::connect(parent, &QQuickItem::widthChanged, item,
                     [item, parent] { item->setWidth(parent->width()); });
    QObject::connect(parent, &QQuickItem::heightChanged, item,
                     [item, parent] { item->setHeight(parent->height()); });
}
