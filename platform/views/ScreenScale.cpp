/*
 * Holds one zoom and device pixel ratio for the whole process, shared through instance(). set()
 * stores the pair and emits changed(), which QML bindings follow; the sizing functions work from
 * their arguments alone.
 */
#include "platform/views/ScreenScale.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

ScreenScale &ScreenScale::instance() {
    static auto *scale = new ScreenScale; // read by QML engines until exit
    return *scale;
}

void ScreenScale::registerForQml() {
    static const bool registered = [] {
        qmlRegisterSingletonType<ScreenScale>(
            "Lumo.Views", 1, 0, "ScreenScale", [](QQmlEngine *, QJSEngine *) -> QObject * {
                // Without this the QML engine would own the object it is handed and delete the
                // shared instance along with itself.
                QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
                return &instance();
            });
        return true;
    }();
    Q_UNUSED(registered);
}

void ScreenScale::set(qreal zoom, qreal devicePixelRatio) {
    if (zoom == zoom_ && devicePixelRatio == devicePixelRatio_)
        return;
    zoom_ = zoom;
    devicePixelRatio_ = devicePixelRatio;
    emit changed();
}

qreal ScreenScale::hairlineAt(qreal pixelsPerPoint) {
    // At 2.6 pixels per point this gives 3 / 2.6, about 1.15 points; at 0.4 it gives 1 / 0.4 =
    // 2.5.
    return std::max(1.0, std::round(pixelsPerPoint)) / pixelsPerPoint;
}

qreal ScreenScale::renderScale(qreal zoom, qreal pageZoom) const {
    return pageZoom > 0 ? std::max(zoom, smallestEngineZoom / pageZoom) : zoom;
}

QSizeF ScreenScale::pixelSize(qreal width, qreal height, qreal renderScale) const {
    if (width <= 0 || height <= 0)
        return {std::max(0.0, std::ceil(width * renderScale)),
                std::max(0.0, std::ceil(height * renderScale))};
    // What floating point leaves over a whole number.
    constexpr qreal noise = 1e-6;
    const qreal firstWidth = std::ceil(width * renderScale - noise);
    // For 10 x 15 points at 0.5, width 5 needs height 8, read back as 16, so width 6 with height 9
    // is taken.
    for (qreal pixelWidth = firstWidth; pixelWidth < firstWidth + 8; ++pixelWidth) {
        const qreal engineZoom = pixelWidth / width;
        const qreal pixelHeight = std::ceil(height * engineZoom - noise);
        if (pixelHeight / engineZoom < height + 1 - noise)
            return {pixelWidth, pixelHeight};
    }
    return {firstWidth, std::ceil(height * renderScale)};
}
