#include "core/WebTouchInput.h"

#include "platform/views/DescribedView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTouchEvent>

#include <algorithm>

namespace {

constexpr int maximumTouchPoints = 5;

bool isWebView(const QQuickItem *item) {
    const DescribedView *described = DescribedView::of(item);
    return described && described->role() == ElementRole::WebPage;
}

// Whether the item itself takes presses. A MouseArea's `enabled` is its own, apart from the item's:
// one that is off lets presses through to what lies below, and its children still take theirs.
bool takesPresses(const QQuickItem *item) {
    return ((item->acceptedMouseButtons() & Qt::LeftButton) || item->acceptTouchEvents()) &&
           item->property("enabled").toBool();
}

// The item a press at the point goes to, as the window delivers it: the top-most visible, enabled
// item under the point that takes presses; a web view takes them for its whole area.
const QQuickItem *pressTarget(const QQuickItem *item, const QPointF &scenePoint) {
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    const bool inside = item->contains(item->mapFromScene(scenePoint));
    if (isWebView(item))
        return inside ? item : nullptr;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child)
        if (const QQuickItem *found = pressTarget(*child, scenePoint))
            return found;
    return inside && takesPresses(item) ? item : nullptr;
}

} // namespace

void WebTouchInput::install(QQuickWindow *window) {
    if (window && !window->findChild<WebTouchInput *>(QString(), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new WebTouchInput(window));
}

WebTouchInput::WebTouchInput(QQuickWindow *window) : QObject(window), window_(window) {}

bool WebTouchInput::eventFilter(QObject *watched, QEvent *event) {
    // The type first: a window being destroyed still sends events, and is no QQuickWindow by then.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    if (watched != parent())
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->source() != Qt::MouseEventNotSynthesized)
        return false;
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || touching_ || !pressesWebContent(mouse->scenePosition()))
            return false;
        touching_ = true;
        touch(QEvent::TouchBegin, *mouse);
        return true;
    case QEvent::MouseMove:
        if (!touching_)
            return false;
        touch(QEvent::TouchUpdate, *mouse);
        return true;
    case QEvent::MouseButtonRelease:
        if (!touching_ || mouse->button() != Qt::LeftButton)
            return false;
        touching_ = false;
        touch(QEvent::TouchEnd, *mouse);
        return true;
    default:
        // A second tap is the page's to read as one (the engine knows double taps); no double click.
        return pressesWebContent(mouse->scenePosition());
    }
}

bool WebTouchInput::pressesWebContent(const QPointF &scenePoint) const {
    const QQuickItem *target = window_ ? pressTarget(window_->contentItem(), scenePoint) : nullptr;
    return target && isWebView(target);
}

// The mouse's place and state (pressed, moved or released) as the one finger's: a mouse event made
// on the touch screen gives the finger's point, known to that screen.
void WebTouchInput::touch(QEvent::Type type, const QMouseEvent &mouse) {
    const QMouseEvent onScreen(mouse.type(), mouse.position(), mouse.scenePosition(), mouse.globalPosition(),
                               mouse.button(), mouse.buttons(), mouse.modifiers(), touchScreen());
    QTouchEvent event(type, touchScreen(), mouse.modifiers(), {onScreen.points().constFirst()});
    event.setTimestamp(mouse.timestamp());
    QCoreApplication::sendEvent(window_, &event);
}

// The simulated screen's touch surface. Never destroyed: touches may still be delivered while the
// process's statics are torn down.
const QPointingDevice *WebTouchInput::touchScreen() {
    static const QPointingDevice *device = new QPointingDevice(
        QStringLiteral("Lumo touch screen"), 0x4c756d6f, QInputDevice::DeviceType::TouchScreen,
        QPointingDevice::PointerType::Finger,
        QInputDevice::Capability::Position | QInputDevice::Capability::Area, maximumTouchPoints, 0);
    return device;
}
