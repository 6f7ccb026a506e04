#pragma once

#include <QJsonObject>
#include <QSizeF>

// The phone as a Chromium page sees it, for Emulation.setDeviceMetricsOverride: the page's viewport
// is its view's area (the screen below the status bar), the screen is the simulated one as it stands,
// turned or not, at the profile's scale, with a phone's mobile layout.
class ChromiumDeviceMetrics {
public:
    static QJsonObject of(const QSizeF &viewSize, const QSizeF &screenSize, bool landscape, qreal scale);
    // For a view of the given size on the running application's screen; an empty size stands for
    // the screen's area below its status bar (a view not yet placed).
    static QJsonObject forView(const QSizeF &viewSize);
};
