#include "plugins/pickers/WheelDrag.h"

#include "plugins/pickers/WheelItem.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>

WheelDrag WheelDrag::toward(const WheelItem *wheel, int row) {
    const int current = wheel->currentIndex();
    const qreal rowHeight = wheel->rowHeight();
    const QPointF centre = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2));
    if (current == row) {
        const qreal reach = QGuiApplication::styleHints()->startDragDistance() + rowHeight / 3;
        return {centre, centre + QPointF(0, reach), true};
    }
    const int rows = std::clamp(current - row, -rowsPerDrag, rowsPerDrag);
    return {centre, centre + QPointF(0, rows * rowHeight), false};
}
