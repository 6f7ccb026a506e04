#include "platform/device/FixedPositionSource.h"

#include <QDateTime>
#include <QTimer>

FixedPositionSource::FixedPositionSource(const QGeoCoordinate &coordinate, QObject *parent)
    : QGeoPositionInfoSource(parent), coordinate_(coordinate) {}

QGeoPositionInfo FixedPositionSource::lastKnownPosition(bool) const {
    return last_;
}

QGeoPositionInfoSource::PositioningMethods FixedPositionSource::supportedPositioningMethods() const {
    return SatellitePositioningMethods;
}

void FixedPositionSource::startUpdates() {
    reportLater();
}

void FixedPositionSource::requestUpdate(int) {
    reportLater();
}

// Callers connect after asking, as they would for a real source, so the fix never comes at once.
void FixedPositionSource::reportLater() {
    QTimer::singleShot(0, this, [this] {
        last_ = QGeoPositionInfo(coordinate_, QDateTime::currentDateTimeUtc());
        emit positionUpdated(last_);
    });
}
