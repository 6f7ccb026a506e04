/*
 * Lets HTTP requests change the device's location, camera and orientation and post broadcasts.
 * addTo() puts one POST route on the router for each, and each handler reads its members, makes
 * the change and answers before it returns. Location and camera are shared by the whole process,
 * while orientation belongs to the given screen. The constructor notes the three settings as it
 * finds them, and restoreLaunchSettings() puts them back.
 */
#include "app/automation/DeviceControls.h"

#include "app/automation/AutomationRouter.h"
#include "app/automation/EventJournal.h"
#include "core/NotificationCenter.h"
#include "platform/camera/CameraSource.h"
#include "platform/views/DeviceScreen.h"

#include <QGeoCoordinate>

// Construct this after the launch settings are in force and before a request can change them:
// whatever holds at this moment is what a reset returns to.
DeviceControls::DeviceControls(DeviceScreen *screen, EventJournal *journal)
    : screen_(screen), journal_(journal), launchLocation_(LocationServices::sourceFactory()),
      launchPictures_(CameraSource::shared().pictures()), launchLandscape_(screen->isLandscape()) {}

void DeviceControls::addTo(AutomationRouter &router) {
    // Turns a member function into a route handler. The handler captures this object's address, so
    // the object has to outlive the router's use of its routes.
    const auto on =
        [this](void (DeviceControls::*control)(const RequestMembers &, const AutomationAnswer &)) {
            return [this, control](const RequestMembers &members, const AutomationAnswer &answer) {
                (this->*control)(members, answer);
            };
        };
    router.add(QStringLiteral("POST"), QStringLiteral("/location"), on(&DeviceControls::location));
    router.add(QStringLiteral("POST"), QStringLiteral("/camera"), on(&DeviceControls::camera));
    router.add(QStringLiteral("POST"), QStringLiteral("/orientation"), on(&DeviceControls::orientation));
    router.add(QStringLiteral("POST"), QStringLiteral("/broadcast"), on(&DeviceControls::broadcast));
}

void DeviceControls::restoreLaunchSettings() {
    screen_->setLandscape(launchLandscape_);
    LocationServices::setSourceFactory(launchLocation_);
    CameraSource::shared().restore(launchPictures_);
}

void DeviceControls::location(const RequestMembers &members, const AutomationAnswer &answer) {
    // The latitude alone decides: without it location is switched off, even if a longitude was
    // sent. With it, a numeric longitude must be there too, as both are dereferenced.
    if (!members.has(QStringLiteral("latitude"))) {
        LocationServices::setSourceFactory(LocationServices::switchedOff());
        answer(AutomationReply::json({{QStringLiteral("location"), QStringLiteral("off")}}));
        return;
    }
    const QGeoCoordinate coordinate(*members.number(QStringLiteral("latitude")),
                                    *members.number(QStringLiteral("longitude")));
    LocationServices::setSourceFactory(LocationServices::fixedSource(coordinate));
    answer(AutomationReply::json({{QStringLiteral("latitude"), coordinate.latitude()},
                                  {QStringLiteral("longitude"), coordinate.longitude()}}));
}

void DeviceControls::camera(const RequestMembers &members, const AutomationAnswer &answer) {
    const std::optional<QString> path = members.text(QStringLiteral("path"));
    // No path means back to the system's camera, which is not the same as a reset: that restores
    // the launch pictures.
    if (!path) {
        CameraSource::shared().useSystemCamera();
        answer(AutomationReply::json({{QStringLiteral("camera"), QStringLiteral("system")}}));
        return;
    }
    QString error;
    if (!CameraSource::shared().usePictures(*path, &error)) {
        answer(AutomationReply::error(400, error));
        return;
    }
    answer(AutomationReply::json({{QStringLiteral("camera"), *path}}));
}

void DeviceControls::orientation(const RequestMembers &members, const AutomationAnswer &answer) {
    const QString orientation = *members.text(QStringLiteral("orientation"));
    // Any word but "landscape" turns the screen out of landscape. The size is read after the turn,
    // so the answer carries the new width and height.
    screen_->setLandscape(orientation == QLatin1String("landscape"));
    const QSizeF size = screen_->screenSize();
    answer(AutomationReply::json(
        {{QStringLiteral("orientation"), orientation},
         {QStringLiteral("screen"),
          QJsonObject{{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}}}}));
}

void DeviceControls::broadcast(const RequestMembers &members, const AutomationAnswer &answer) {
    const QString name = *members.text(QStringLiteral("name"));
    const std::optional<QJsonObject> data = members.object(QStringLiteral("data"));
    const QJsonValue object = members.value(QStringLiteral("object"));
    // A missing object is posted as an invalid QVariant and missing data as nullopt, while data of
    // {} is posted as an empty map.
    NotificationCenter::defaultCenter().post(name, object.isUndefined() ? QVariant() : object.toVariant(),
                                             data ? std::optional<QVariantMap>(data->toVariantMap())
                                                  : std::nullopt);
    // The journal writes null for what was left out, so its readers cannot tell a missing object
    // from one sent as null.
    journal_->record(QStringLiteral("broadcast"),
                     {{QStringLiteral("name"), name},
                      {QStringLiteral("object"), object.isUndefined() ? QJsonValue() : object},
                      {QStringLiteral("data"), data ? QJsonValue(*data) : QJsonValue()}});
    answer(AutomationReply::json({{QStringLiteral("posted"), name}}));
}
