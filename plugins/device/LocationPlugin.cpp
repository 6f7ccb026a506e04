#include "plugins/device/LocationPlugin.h"

#include "core/JsonText.h"
#include "core/Log.h"
#include "platform/device/LocationServices.h"

#include <QMetaEnum>

LUMO_REGISTER_PLUGIN(LocationPlugin)

namespace {

QString degreesText(double degrees) {
    return QString::asprintf("%f", degrees);
}

QString errorName(QGeoPositionInfoSource::Error error) {
    return QString::fromLatin1(QMetaEnum::fromType<QGeoPositionInfoSource::Error>().valueToKey(error));
}

} // namespace

void LocationPlugin::location(const PluginCommand &command) {
    dropSource();
    callbackId = command.callbackId;
    QGeoPositionInfoSource *source = LocationServices::createSource(this);
    if (!source) {
        Log::write(failureMessage);
        sendResult(PluginResult::withStatus(PluginResult::ERROR, failureMessage), callbackId);
        return;
    }
    locationManager = source;
    // The request keeps the plugin alive until it is answered or replaced.
    const std::shared_ptr<ContainerPlugin> keepAlive = shared_from_this();
    connect(source, &QGeoPositionInfoSource::positionUpdated, this,
            [this, keepAlive, source](const QGeoPositionInfo &update) { positionUpdated(source, update); });
    connect(source, &QGeoPositionInfoSource::errorOccurred, this,
            [this, keepAlive, source](QGeoPositionInfoSource::Error error) { failed(source, error); });
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    source->requestUpdate(fixTimeoutMs);
}

bool LocationPlugin::isPending(QGeoPositionInfoSource *source) const {
    return source && source == locationManager;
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
    sendResult(PluginResult::withStatus(PluginResult::OK, JsonText::write(fix).value_or(QString())),
               callbackId);
    dropSource();
}

// A failure after the fix was answered finds no pending call and sends nothing.
void LocationPlugin::failed(QGeoPositionInfoSource *source, QGeoPositionInfoSource::Error error) {
    if (!isPending(source))
        return;
    Log::print(QStringLiteral("error:%@"), {errorName(error)});
    sendResult(PluginResult::withStatus(PluginResult::ERROR, failureMessage), callbackId);
    dropSource();
}

void LocationPlugin::dropSource() {
    if (!locationManager)
        return;
    locationManager->disconnect(this);
    locationManager->stopUpdates();
    locationManager->deleteLater();
    locationManager = nullptr;
}
