/*
 * Hands a notice to the desktop as an asynchronous D-Bus call and tells the caller how it went.
 * notify() announces the notice, then either reports a missing session bus before it returns or
 * leaves the outcome to a watcher that fires when the reply is in.
 */
#include "platform/device/DesktopNotifications.h"

#include "platform/device/OutgoingActivity.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

void DesktopNotifications::notify(const Notice &notice, Outcome outcome) {
    emit OutgoingActivity::instance().noticeHandedOver(notice);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        outcome(QStringLiteral("no session bus (%1)").arg(bus.lastError().message()));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // The order and types form the call's D-Bus signature, hence the explicit uint; its zero
    // replaces no earlier notice.
    call << notice.appName << uint(0) << QString() << notice.summary << notice.body << notice.actions
         << notice.hints << notice.expireTimeoutMs;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [outcome](QDBusPendingCallWatcher *finished) {
                         const QDBusPendingReply<uint> reply = *finished;
                         outcome(reply.isError() ? reply.error().message() : QString());
                         finished->deleteLater();
                     });
}
