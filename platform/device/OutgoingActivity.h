#pragma once

#include "platform/device/DesktopNotifications.h"

#include <QObject>

// What the application hands to the rest of the desktop: notices for the notification service and
// locations for other applications, each announced whether or not anything took it. Any number of
// listeners (test automation records them). Main thread only.
class OutgoingActivity : public QObject {
    Q_OBJECT
public:
    static OutgoingActivity &instance();

signals:
    void noticeHandedOver(const DesktopNotifications::Notice &notice);
    void locationHandedOver(const QString &location);

private:
    OutgoingActivity() = default;
};
