/*
 * Computes every rectangle of the scan view from the screen size alone. The centred frame is
 * placed first, because the landscape hint is measured from its edges; the labels come last, as
 * they hang from the buttons.
 */
#include "plugins/scanners/ScanViewLayout.h"

#include <algorithm>

namespace {

QRectF centredAt(const QPointF &centre, const QSizeF &size) {
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

// The label is wider than the button, so it is centred on the button's middle and not aligned to
// its left edge.
QRectF labelUnder(const QRectF &button) {
    return QRectF(button.center().x() - ScanViewLayout::labelSize.width() / 2, button.bottom(),
                  ScanViewLayout::labelSize.width(), ScanViewLayout::labelSize.height());
}

} // namespace

ScanViewLayout ScanViewLayout::forScreen(const QSizeF &screen) {
    const qreal width = screen.width();
    const qreal height = screen.height();
    // A square screen counts as portrait.
    const bool portrait = width <= height;
    // The shorter side sets the frame: 400 by 800 gives 272, with the frame from 264 to 536 down
    // the screen.
    const qreal side = frameShare * (portrait ? width : height);

    ScanViewLayout layout;
    layout.frame = centredAt(QPointF(width / 2, height / 2), QSizeF(side, side));
    if (portrait) {
        layout.hint = centredAt(QPointF(width / 2, 120), QSizeF(side, hintHeight));
        layout.backButton = centredAt(QPointF(width / 4, height - 100), buttonSize);
        layout.torchButton = centredAt(QPointF(width * 3 / 4, height - 100), buttonSize);
    } else {
        // 25 under the frame, or as far down as the screen's bottom edge lets it, no higher.
        const qreal hintHigh = std::min(hintHeight, height - layout.frame.bottom());
        // On 800 by 400 the frame ends at 336, so the hint keeps its height of 60 and moves up
        // from 361 to 340. On a height of 300 only 48 remain under the frame; the hint shrinks to
        // 48 and starts at the frame's edge, 252.
        layout.hint = QRectF(layout.frame.left(),
                             std::min(layout.frame.bottom() + hintGap, height - hintHigh), side, hintHigh);
        layout.backButton = centredAt(QPointF(100, height / 2), buttonSize);
        layout.torchButton = centredAt(QPointF(width - 100, height / 2), buttonSize);
    }
    layout.backLabel = labelUnder(layout.backButton);
    layout.torchLabel = labelUnder(layout.torchButton);
    return layout;
}
