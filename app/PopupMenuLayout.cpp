/*
 * Computes the panel's rectangle and the arrow's tip from the screen, the point and the source,
 * without keeping any state.
 */
#include "app/PopupMenuLayout.h"

#include <algorithm>

PopupMenuLayout PopupMenuLayout::forScreen(const QSizeF &screen, const QPointF &point, const QRectF &source,
                                           qreal panelHeight) {
    const QRectF from = source.isEmpty() ? QRectF(point, QSizeF(0, 0)) : source;
    PopupMenuLayout layout;
    layout.opensBelow = point.y() < screen.height() / 2;
    const qreal width = std::min(panelWidth, screen.width() - 2 * margin);
    // On a screen 400 wide with the point at 380, the panel would start at 270 but is held at 172,
    // ending 8 short of the edge; the tip then stops at 374. The inner max keeps the clamp's
    // bounds in order.
    const qreal x =
        std::clamp(point.x() - width / 2, margin, std::max(margin, screen.width() - width - margin));
    // The arrow stays off the panel's rounded corners.
    const qreal tipX =
        std::clamp(point.x(), x + panelRadius + arrowSize, x + width - panelRadius - arrowSize);
    if (layout.opensBelow) {
        layout.arrowTip = QPointF(tipX, from.bottom());
        layout.panel = QRectF(x, from.bottom() + arrowSize, width, panelHeight);
    } else {
        layout.arrowTip = QPointF(tipX, from.top());
        layout.panel = QRectF(x, from.top() - arrowSize - panelHeight, width, panelHeight);
    }
    return layout;
}
