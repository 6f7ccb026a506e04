#include "platform/views/OverlayLayer.h"

#include "platform/views/QuickEngine.h"

#include <QQuickItem>

QQuickItem *OverlayLayer::screenOf(QQuickItem *view) {
    while (view->parentItem() && view->objectName() != QLatin1String("deviceScreen"))
        view = view->parentItem();
    return view;
}

bool OverlayLayer::open(QQuickItem *view, const QUrl &source, const QVariantMap &properties) {
    if (!view || item_)
        return false;
    QQuickItem *screen = screenOf(view);
    QQuickItem *item = QuickEngine::create(source, screen, properties);
    if (!item)
        return false;
    setParent(screen);
    item->setParent(this);
    item->setZ(z);
    QuickEngine::fillParent(item);
    item_ = item;
    return true;
}

bool OverlayLayer::close(Leave leave) {
    if (!isOpen())
        return false;
    closing_ = true;
    if (leave == Leave::AtOnce) {
        remove();
        return true;
    }
    connect(item_, SIGNAL(slidOut()), this, SLOT(remove()));
    QMetaObject::invokeMethod(item_, "slideOut");
    return true;
}

void OverlayLayer::remove() {
    if (item_) {
        item_->setVisible(false);
        item_->setParentItem(nullptr);
        item_->deleteLater();
    }
    deleteLater();
}
