#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/RequestMembers.h"
#include "platform/device/LocationServices.h"

#include <QImage>
#include <QList>

class AutomationRouter;
class DeviceScreen;
class EventJournal;

// The device's sensors and notifications at run time: location, camera, orientation, broadcasts.
// Remembers what the launch gave, for a reset to return to.
class DeviceControls {
public:
    DeviceControls(DeviceScreen *screen, EventJournal *journal);

    void addTo(AutomationRouter &router);
    void restoreLaunchSettings();

private:
    void location(const RequestMembers &members, const AutomationAnswer &answer);
    void camera(const RequestMembers &members, const AutomationAnswer &answer);
    void orientation(const RequestMembers &members, const AutomationAnswer &answer);
    void broadcast(const RequestMembers &members, const AutomationAnswer &answer);

    DeviceScreen *screen_;
    EventJournal *journal_;
    LocationServices::SourceFactory launchLocation_;
    QList<QImage> launchPictures_;
    bool launchLandscape_ = false;
};
