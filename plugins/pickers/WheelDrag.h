#pragma once

#include <QPointF>

class QQuickItem;

// How a person turns a wheel to a row: a slow drag over the rows between, so that no flick follows
// and the wheel settles where it was let go (the panel's handling of a settled wheel runs). A wheel
// already on the row gets a short drag that springs back, for the same reason. A drag that rests
// beside the row is corrected by the next one.
struct WheelDrag {
    // Rows one drag turns at most: a longer way is several drags, as a person turns a long wheel.
    static constexpr int rowsPerDrag = 12;

    // In the wheel's scene.
    QPointF from;
    QPointF to;
    bool springsBack = false;

    // The next drag towards the row; the wheel shows its row as currentIndex and visibleItemCount
    // rows over its height.
    static WheelDrag toward(const QQuickItem *wheel, int row);
};
