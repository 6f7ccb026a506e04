#pragma once

#include <QRectF>
#include <QSizeF>

// Where the scan view places its parts on a screen of the given size: a centred square frame
// 0.68 of the width (of the height in landscape), the hint above it in portrait and under it in
// landscape (never past the bottom edge), and the back and flashlight buttons with their labels
// right under them, along the bottom in portrait and at the sides in landscape.
struct ScanViewLayout {
    static constexpr qreal frameShare = 0.68;
    static constexpr QSizeF buttonSize{40, 40};
    static constexpr QSizeF labelSize{60, 30};
    static constexpr qreal hintHeight = 60;
    static constexpr qreal hintGap = 25;

    QRectF frame;
    QRectF hint;
    QRectF backButton;
    QRectF backLabel;
    QRectF torchButton;
    QRectF torchLabel;

    static ScanViewLayout forScreen(const QSizeF &screen);
};
