#pragma once

#include <QObject>
#include <QSizeF>

// How the window draws the simulated screen's points, for the Qt Quick items that need to know
// (the QML singleton ScreenScale of Lumo.Views): an item that makes a picture of its own, such as a
// web view, renders it at the zoomed size instead of having it scaled, and thin lines keep to whole
// device pixels so that no zoom loses them.
class ScreenScale : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal zoom READ zoom NOTIFY changed)
    Q_PROPERTY(qreal hairline READ hairline NOTIFY changed)
public:
    // The engine's smallest zoom factor for a web view; it leaves a view as it is below that.
    static constexpr qreal smallestEngineZoom = 0.25;

    static ScreenScale &instance();
    // Makes the instance known to QML as ScreenScale in the module Lumo.Views.
    static void registerForQml();

    // The window's zoom as a factor (0.8 at 80 %).
    qreal zoom() const { return zoom_; }
    // The zoom, and the device pixels the window has per pixel of its own (above 1 on a dense display).
    void set(qreal zoom, qreal devicePixelRatio);

    // The thinnest line that shows at the zoom, in points.
    qreal hairline() const { return hairlineAt(zoom_ * devicePixelRatio_); }
    // A whole number of device pixels, at least one: the nearest to one point.
    static qreal hairlineAt(qreal pixelsPerPoint);

    // The scale a web view renders at, for its page's own zoom (a page laid out wider than the
    // screen is shown whole by one): the zoom, unless the engine could not zoom the page that far
    // down; then the view renders larger and is scaled down the rest of the way. QML passes the zoom
    // so that its bindings follow it.
    Q_INVOKABLE qreal renderScale(qreal zoom, qreal pageZoom) const;

    // The whole device pixels a web view over an area (in points) renders at that scale: at least the
    // area's, with a height that the engine, zoomed to make the width exact, reads as the area's
    // height in whole CSS pixels (it drops fractions), so that the page sees the area's size.
    Q_INVOKABLE QSizeF pixelSize(qreal width, qreal height, qreal renderScale) const;

signals:
    void changed();

private:
    qreal zoom_ = 1;
    qreal devicePixelRatio_ = 1;
};
