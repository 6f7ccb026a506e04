#pragma once

#include "core/Notification.h"

#include <QMutex>
#include <QString>

#include <functional>
#include <vector>

// The process-wide notification centre. Posting works from any thread; observers run on the
// posting thread, so an observer that touches the user interface must queue that work itself.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // Adds one registration; the same owner may register the same name more than once.
    void addObserver(const void *owner, const QString &name, Observer observer);
    // Removes every registration of the owner for the name.
    void removeObserver(const void *owner, const QString &name);
    // Removes every registration of the owner.
    void removeObserver(const void *owner);

    void post(const QString &name, const QVariant &object = {},
              const std::optional<QVariantMap> &userInfo = std::nullopt);
    void post(const Notification &notification);

private:
    struct Registration {
        const void *owner;
        QString name;
        Observer observer;
    };
    QMutex mutex_;
    std::vector<Registration> registrations_;
};
