/*
 * Builds the screen metrics given to Chromium from the device profile and the screen in use.
 * forView() gathers the sizes, orientation and scale, and of() puts them in the protocol's form
 * without reading any state.
 */
#include "core/ChromiumDeviceMetrics.h"

#include "platform/device/DeviceProfile.h"
#include "platform/views/DeviceScreen.h"

#include <QQuickItem>

QJsonObject ChromiumDeviceMetrics::of(const QSizeF &viewSize, const QSizeF &screenSize, bool landscape,
                                      qreal scale) {
    // The protocol takes whole numbers here, so 411.4 becomes 411; the scale keeps its fraction.
    return {{QStringLiteral("width"), qRound(viewSize.width())},
            {QStringLiteral("height"), qRound(viewSize.height())},
            {QStringLiteral("screenWidth"), qRound(screenSize.width())},
            {QStringLiteral("screenHeight"), qRound(screenSize.height())},
            {QStringLiteral("deviceScaleFactor"), scale},
            {QStringLiteral("mobile"), true},
            {QStringLiteral("screenOrientation"),
             QJsonObject{{QStringLiteral("type"),
                          landscape ? QStringLiteral("landscapePrimary") : QStringLiteral("portraitPrimary")},
                         {QStringLiteral("angle"), landscape ? 90 : 0}}}};
}

QJsonObject ChromiumDeviceMetrics::forView(const QSizeF &viewSize) {
    const qreal scale = DeviceProfile::current().scale;
    const DeviceScreen *screen = DeviceScreen::main();
    // With no screen yet, the profile's size serves for the screen and, if the view has no size,
    // for the view, in portrait.
    if (!screen) {
        const QSizeF size = DeviceProfile::current().screenSize;
        return of(viewSize.isEmpty() ? size : viewSize, size, false, scale);
    }
    // A view not yet laid out, with a width or height of zero, is given the screen's content area,
    // or the full screen size without a content item.
    const QSizeF area = screen->contentItem() ? screen->contentItem()->size() : screen->screenSize();
    return of(viewSize.isEmpty() ? area : viewSize, screen->screenSize(), screen->isLandscape(), scale);
}
