#pragma once

#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>

// A simulated position source that stands at one coordinate: every request, and every start of
// updates, reports that coordinate once, on the next turn of the event loop.
class FixedPositionSource : public QGeoPositionInfoSource {
    Q_OBJECT
public:
    FixedPositionSource(const QGeoCoordinate &coordinate, QObject *parent);

    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }

public slots:
    void startUpdates() override;
    void stopUpdates() override {}
    void requestUpdate(int timeout = 0) override;

private:
    void reportLater();

    QGeoCoordinate coordinate_;
    QGeoPositionInfo last_;
};
