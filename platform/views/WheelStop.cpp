/*
 * Sits at the lowest z of its screen and accepts each wheel event that reaches it, which ends the
 * event's way to items further below.
 */
#include "platform/views/WheelStop.h"

#include "platform/views/QuickEngine.h"

#include <QWheelEvent>

#include <limits>

WheelStop::WheelStop(QQuickItem *screen) : QQuickItem(screen) {
    setZ(std::numeric_limits<qreal>::lowest());
    QuickEngine::fillParent(this);
}

void WheelStop::place(QQuickItem *screen) {
    // Only direct children are searched, so a stop inside a nested screen does not count.
    if (!screen || screen->findChild<WheelStop *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new WheelStop(screen);
}

void WheelStop::wheelEvent(QWheelEvent *event) {
    event->accept();
}
