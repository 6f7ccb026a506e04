/*
 * Computes where the box, spinner, label and details go, from sizes alone and without touching any
 * item. Elements are first limited to the room available, then summed into a content size, from
 * which the box follows. A last pass stacks them downward inside the box.
 */
#include "plugins/app/ProgressOverlayLayout.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace {

bool isPresent(const QSizeF &size) {
    return size.width() > 0 && size.height() > 0;
}

QSizeF limitedWidth(const QSizeF &size, qreal maxWidth) {
    return isPresent(size) ? QSizeF(std::min(size.width(), maxWidth), size.height()) : QSizeF();
}

} // namespace

ProgressOverlayLayout::Result ProgressOverlayLayout::compute(const Input &input) {
    const qreal margin = input.margin;
    // Leaves one margin inside and one outside the box on each side: an overlay 390 wide with a
    // margin of 20 allows 390 - 80 = 310.
    const qreal maxWidth = std::max<qreal>(0, input.overlaySize.width() - 4 * margin);

    const QSizeF spinner = limitedWidth(input.spinnerSize, maxWidth);
    const QSizeF label = limitedWidth(input.labelSize, maxWidth);
    const qreal aboveDetails = spinner.height() + label.height() + gap;
    const qreal maxDetailsHeight = std::max<qreal>(0, input.overlaySize.height() - aboveDetails - 4 * margin);
    QSizeF details = input.detailsSize ? limitedWidth(input.detailsSize(maxWidth), maxWidth) : QSizeF();
    if (isPresent(details))
        details.setHeight(std::min(details.height(), maxDetailsHeight));

    const QList<QSizeF> elements{spinner, label, details};
    qreal contentWidth = 0;
    qreal contentHeight = 0;
    int present = 0;
    for (const QSizeF &element : elements) {
        if (!isPresent(element))
            continue;
        contentWidth = std::max(contentWidth, element.width());
        contentHeight += element.height();
        ++present;
    }
    // Gaps lie only between elements that are present, so a lone label gets none.
    if (present > 1)
        contentHeight += gap * (present - 1);

    qreal boxWidth = contentWidth + 2 * margin;
    qreal boxHeight = contentHeight + 2 * margin;
    if (input.square) {
        const qreal side = std::max(boxWidth, boxHeight);
        // Each side grows only if it still leaves a margin around the box. In a 320 by 200 overlay
        // with a margin of 20, a 240 by 100 box has side 240: that fits the 280 across but not the
        // 160 down, so the box stays 240 by 100.
        if (side <= input.overlaySize.width() - 2 * margin)
            boxWidth = side;
        if (side <= input.overlaySize.height() - 2 * margin)
            boxHeight = side;
    }

    Result result;
    const qreal boxX = std::round((input.overlaySize.width() - boxWidth) / 2);
    const qreal boxY = std::round((input.overlaySize.height() - boxHeight) / 2 + input.yOffset);
    result.box = QRectF(boxX, boxY, std::round(boxWidth), std::round(boxHeight));

    // The content sits in the middle of the box, which the square option may have made taller.
    qreal y = std::round(boxY + (boxHeight - contentHeight) / 2);
    // In the same order as elements, since both share the index. An absent element keeps its empty
    // rectangle.
    QRectF *targets[] = {&result.spinner, &result.label, &result.details};
    for (int i = 0; i < elements.size(); ++i) {
        const QSizeF &element = elements[i];
        if (!isPresent(element))
            continue;
        const qreal x = std::round((input.overlaySize.width() - element.width()) / 2);
        *targets[i] = QRectF(x, y, std::round(element.width()), std::round(element.height()));
        // Advances by the rounded height, as drawn, so the next element starts exactly one gap
        // below.
        y += std::round(element.height()) + gap;
    }
    return result;
}
