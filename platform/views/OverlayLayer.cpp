/*
 * Puts one QML item over a screen, reports it to ShownScreens and takes it down again. After open,
 * the item counts as settled at once or when it sends slidIn. Closing removes it at once, or
 * starts slideOut and leaves the removal to slidOut.
 */
#include "platform/views/OverlayLayer.h"

#include "platform/views/QuickEngine.h"
#include "platform/views/ShownScreens.h"
#include "platform/views/WheelStop.h"

#include <QQuickItem>

QQuickItem *OverlayLayer::screenOf(QQuickItem *view) {
    while (view->parentItem() && view->objectName() != QLatin1String("deviceScreen"))
        view = view->parentItem();
    return view;
}

QQuickItem *OverlayLayer::areaOf(QQuickItem *screen) {
    QQuickItem *content =
        screen->findChild<QQuickItem *>(QStringLiteral("screenContent"), Qt::FindDirectChildrenOnly);
    return content ? content : screen;
}

bool OverlayLayer::open(QQuickItem *view, const QUrl &source, const QVariantMap &properties) {
    // item_ stays set while a panel slides away, so a layer still leaving cannot be opened again.
    if (!view || item_)
        return false;
    QQuickItem *screen = screenOf(view);
    QQuickItem *item = QuickEngine::create(source, screen, properties);
    if (!item)
        return false;
    setParent(screen);
    // Takes the item over from the screen, which create made its owner.
    item->setParent(this);
    item->setZ(z);
    QuickEngine::cover(item, areaOf(screen));
    WheelStop::place(item);
    item_ = item;
    // A panel that slides in says when it is in; anything else rests from the start.
    const bool slides = item->metaObject()->indexOfSignal("slidIn()") >= 0;
    if (slides)
        connect(item, SIGNAL(slidIn()), this, SLOT(settle()));
    ShownScreens::instance().show(
        item, [this] { close(); }, !slides);
    return true;
}

bool OverlayLayer::close(Leave leave) {
    if (!isOpen())
        return false;
    // Set before ShownScreens is told, so that a close called from there finds the layer closed.
    closing_ = true;
    ShownScreens::instance().close(item_, leave == Leave::AtOnce);
    if (leave == Leave::AtOnce) {
        remove();
        return true;
    }
    // QML declares this signal, so it can only be connected by name.
    connect(item_, SIGNAL(slidOut()), this, SLOT(remove()));
    QMetaObject::invokeMethod(item_, "slideOut");
    return true;
}

void OverlayLayer::settle() {
    ShownScreens::instance().settle(item_);
}

void OverlayLayer::remove() {
    if (item_) {
        ShownScreens::instance().gone(item_);
        item_->setVisible(false);
        item_->setParentItem(nullptr);
        item_->deleteLater();
    }
    deleteLater();
}
