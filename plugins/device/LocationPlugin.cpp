/*
 * Answers a page's request with one position fix or one failure. location replaces any earlier
 * request, starts a new source and connects its two signals. Whichever signal comes first answers
 * the pending call and drops the source, after which isPending turns later signals away.
 */
#include "plugins/device/LocationPlugin.h"

#include "core/Log.h"
#include "platform/device/LocationServices.h"

#include <QMetaEnum>

namespace {

const bool registered = PluginRegistry::add<LocationPlugin>(QStringLiteral("Location"),
                                                            {{"location", &LocationPlugin::location}});

// Always six decimals: 39.9042 becomes "39.904200".
QString degreesText(double degrees) {
    return QString::asprintf("%f", degrees);
}

QString errorName(QGeoPositionInfoSource::Error error) {
    return QString::fromLatin1(QMetaEnum::fromType<QGeoPositionInfoSource::Error>().valueToKey(error));
}

} // namespace

void LocationPlugin::location(const PluginCommand &command) {
    // Comes first so that the earlier source can no longer answer once pending_ holds the new
    // call.
    dropSource();
    pending_ = command;
    QGeoPositionInfoSource *source = LocationServices::createSource(this);
    if (!source) {
        Log::write(failureMessage);
        fail(command, failureMessage);
        return;
    }
    source_ = source;
    // The request keeps the plugin alive until it is answered or replaced.
    const std::shared_ptr<ContainerPlugin> keepAlive = shared_from_this();
    // Both lambdas carry the source they were made for, so isPending can tell a late signal of a
    // replaced source from the current one.
    connect(source, &QGeoPositionInfoSource::positionUpdated, this,
            [this, keepAlive, source](const QGeoPositionInfo &update) { positionUpdated(source, update); });
    connect(source, &QGeoPositionInfoSource::errorOccurred, this,
            [this, keepAlive, source](QGeoPositionInfoSource::Error error) { failed(source, error); });
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    // Requested after both connections are made, so that an immediate answer is not missed.
    source->requestUpdate(fixTimeoutMs);
}

// Once the source is dropped source_ is null, and nothing counts as pending.
bool LocationPlugin::isPending(QGeoPositionInfoSource *source) const {
    return source && source == source_;
}

void LocationPlugin::positionUpdated(QGeoPositionInfoSource *source, const QGeoPositionInfo &update) {
    if (!isPending(source))
        return;
    const QGeoCoordinate coordinate = update.coordinate();
    Log::print(QStringLiteral("纬度:%f"), {coordinate.latitude()});
    Log::print(QStringLiteral("经度:%f"), {coordinate.longitude()});
    const QVariantMap fix{{QStringLiteral("latitude"), degreesText(coordinate.latitude())},
                          {QStringLiteral("longitude"), degreesText(coordinate.longitude())},
                          {QStringLiteral("locFrom"), QStringLiteral("native")},
                          {QStringLiteral("locType"), QStringLiteral("gps")}};
    // Answered before dropSource, whose disconnect releases the references that keep the plugin
    // alive.
    succeedWithJsonText(pending_, fix);
    dropSource();
}

// A failure after the fix was answered finds no pending call and sends nothing.
void LocationPlugin::failed(QGeoPositionInfoSource *source, QGeoPositionInfoSource::Error error) {
    if (!isPending(source))
        return;
    Log::print(QStringLiteral("error:%@"), {errorName(error)});
    fail(pending_, failureMessage);
    dropSource();
}

void LocationPlugin::dropSource() {
    if (!source_)
        return;
    // Disconnecting destroys the lambdas and with them their shared pointers to the plugin;
    // otherwise plugin and source would keep each other alive.
    source_->disconnect(this);
    source_->stopUpdates();
    // Deletion is deferred because this can run inside a signal that the same source is still
    // emitting.
    source_->deleteLater();
    source_ = nullptr;
}
