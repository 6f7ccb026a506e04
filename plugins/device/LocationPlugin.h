#pragma once

#include "core/LumoPlugin.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QPointer>

// One position fix per call, from the device's location services: latitude and longitude as
// texts with six decimals, labelled as a native GPS fix. It keeps the pending call and its
// position source; a new call replaces both, so only the latest call is answered, and every call
// is answered once: the fix, or the failure message when the services are off, the source fails
// or no fix comes within 30 seconds.
class LocationPlugin : public LumoPlugin {
    Q_OBJECT
public:
    static inline const QString failureMessage = QStringLiteral("定位失败，请检查定位服务是否开启");
    static constexpr int fixTimeoutMs = 30000;

    // no arguments
    void location(const PluginCommand &command);

private:
    void positionUpdated(QGeoPositionInfoSource *source, const QGeoPositionInfo &update);
    void failed(QGeoPositionInfoSource *source, QGeoPositionInfoSource::Error error);
    // Whether the source serves the call still waiting for its answer.
    bool isPending(QGeoPositionInfoSource *source) const;
    void dropSource();

    PluginCommand pending_;
    QPointer<QGeoPositionInfoSource> source_;
};
