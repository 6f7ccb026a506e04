#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the popup menu's panel and its arrow go on a screen: the panel opens below the point in the
// upper half of the screen and above it in the lower half, across the point and inside the screen's
// margins; the arrow's tip sits on the edge of the area the menu was opened from (the debug button),
// so that neither covers it.
struct PopupMenuLayout {
    static constexpr qreal margin = 8;
    static constexpr qreal arrowSize = 10;
    static constexpr qreal panelWidth = 220;
    static constexpr qreal panelRadius = 8;

    QRectF panel;
    // Where the arrow points, on the source's edge; the arrow lies between it and the panel.
    QPointF arrowTip;
    bool opensBelow = true;

    // The point and the source in the screen's coordinates; an empty source is the point itself.
    static PopupMenuLayout forScreen(const QSizeF &screen, const QPointF &point, const QRectF &source,
                                     qreal panelHeight);
};
