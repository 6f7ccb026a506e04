#include "platform/views/AlertView.h"

#include "platform/views/QuickEngine.h"

namespace {

constexpr qreal alertLayerZ = 3000; // above modal screens and the status bar

QQuickItem *screenLayer(QQuickItem *item) {
    while (item->parentItem())
        item = item->parentItem();
    return item;
}

} // namespace

AlertView::AlertView(const QString &title, const QString &message, const QStringList &buttons,
                     ButtonPressed pressed)
    : title_(title), message_(message), buttons_(buttons), pressed_(std::move(pressed)) {}

AlertView *AlertView::show(QQuickItem *view, const QString &title, const QString &message,
                           const QStringList &buttons, ButtonPressed pressed) {
    if (!view)
        return nullptr;
    QQuickItem *layer = screenLayer(view);
    auto *alert = new AlertView(title, message, buttons, std::move(pressed));
    // The alert goes with the screen it covers.
    alert->setParent(layer);
    QQuickItem *item = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/platform/views/qml/AlertView.qml")),
                                           layer, {{QStringLiteral("alert"), QVariant::fromValue(alert)}});
    if (!item) {
        delete alert;
        return nullptr;
    }
    alert->item_ = item;
    item->setParent(alert);
    item->setZ(alertLayerZ);
    QuickEngine::fillParent(item);
    connect(item, SIGNAL(buttonPressed(int)), alert, SLOT(press(int)));
    return alert;
}

void AlertView::press(int index) {
    if (!item_ || index < 0 || index >= buttons_.size())
        return;
    item_->setVisible(false);
    item_->setParentItem(nullptr);
    item_->deleteLater();
    item_ = nullptr;
    const ButtonPressed pressed = std::move(pressed_);
    deleteLater();
    if (pressed)
        pressed(index);
}
