/*
 * Works out the start and end points of one drag that brings a wheel nearer to a given row.
 */
#include "plugins/pickers/WheelDrag.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QStyleHints>

#include <algorithm>

WheelDrag WheelDrag::toward(const QQuickItem *wheel, int row) {
    const int current = wheel->property("currentIndex").toInt();
    const qreal rowHeight = wheel->height() / std::max(1, wheel->property("visibleItemCount").toInt());
    const QPointF centre = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2));
    if (current == row) {
        // The reach passes the drag threshold by a third of a row, which is less than the half row
        // that would bring a neighbour nearer.
        const qreal reach = QGuiApplication::styleHints()->startDragDistance() + rowHeight / 3;
        return {centre, centre + QPointF(0, reach), true};
    }
    // Dragging down brings earlier rows: from row 3 to row 20 the difference of -17 is held to
    // -12, an upward drag of twelve row heights.
    const int rows = std::clamp(current - row, -rowsPerDrag, rowsPerDrag);
    return {centre, centre + QPointF(0, rows * rowHeight), false};
}
