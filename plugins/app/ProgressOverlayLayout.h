#pragma once

#include <QRectF>
#include <QSizeF>

#include <functional>

// Where the progress overlay's box and its elements go. Top to bottom and centred: the spinner, the
// one-line label and the wrapped details, 4 points apart when both neighbours are present. No element
// is wider than the overlay less four margins; the details take at most the height that is left.
class ProgressOverlayLayout {
public:
    static constexpr qreal gap = 4;

    struct Input {
        QSizeF overlaySize;
        QSizeF spinnerSize; // empty when there is no spinner
        QSizeF labelSize;   // the label's one-line size; empty for no label
        // The details' wrapped size for a width limit; empty for no details.
        std::function<QSizeF(qreal maxWidth)> detailsSize;
        qreal margin = 20;
        qreal yOffset = 0;
        bool square = false;
    };

    struct Result {
        QRectF box;
        QRectF spinner; // null rectangles for absent elements
        QRectF label;
        QRectF details;
    };

    static Result compute(const Input &input);
};
