/*
 * Passes a notification to the observers registered under its name, in the order of registration.
 * One mutex guards the list, and the owner pointer serves only as a key for removal; it is not
 * dereferenced.
 */
#include "core/NotificationCenter.h"

#include <QMutexLocker>

#include <algorithm>

NotificationCenter &NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void *owner, const QString &name, Observer observer) {
    QMutexLocker lock(&mutex_);
    registrations_.push_back({owner, name, std::move(observer)});
}

void NotificationCenter::removeObserver(const void *owner, const QString &name) {
    QMutexLocker lock(&mutex_);
    std::erase_if(registrations_, [&](const Registration &r) { return r.owner == owner && r.name == name; });
}

void NotificationCenter::removeObserver(const void *owner) {
    QMutexLocker lock(&mutex_);
    std::erase_if(registrations_, [&](const Registration &r) { return r.owner == owner; });
}

void NotificationCenter::post(const QString &name, const QVariant &object,
                              const std::optional<QVariantMap> &userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification &notification) {
    // Works on copies, so an observer removed during this round can still be called once, and one
    // added meanwhile waits for the next post. Whatever an observer captures must allow for that
    // late call.
    std::vector<Observer> matching;
    {
        QMutexLocker lock(&mutex_);
        for (const Registration &r : registrations_)
            if (r.name == notification.name)
                matching.push_back(r.observer);
    }
    // Called outside the lock so that an observer may register or remove observers.
    for (const Observer &observer : matching)
        observer(notification);
}
