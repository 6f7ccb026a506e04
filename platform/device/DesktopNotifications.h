#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The desktop's notification service, org.freedesktop.Notifications on the session bus.
class DesktopNotifications {
public:
    struct Notice {
        QString appName;
        QString summary;
        QString body;
        QStringList actions; // key, label, key, label...
        QVariantMap hints;
        int expireTimeoutMs = -1; // the server's choice
    };
    // Called once on the main thread: an empty text when the service took the notice, else why not.
    using Outcome = std::function<void(const QString &error)>;

    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    // Announced to OutgoingActivity first, also when no service runs.
    static void notify(const Notice &notice, Outcome outcome);
};
