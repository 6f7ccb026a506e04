/*
 * Turns a page's call into a desktop notice and a message on the simulated screen. noticeFor
 * builds the whole notice at once, with the page's data packed as JSON into a hint. notify then
 * sends it after the delay and shows its body immediately, so the two displays do not depend on
 * each other.
 */
#include "plugins/device/LocalNotification.h"

#include "core/JsonText.h"
#include "core/Log.h"
#include "core/LumoViewController.h"
#include "platform/device/DesktopNotifications.h"
#include "platform/storage/ApplicationInfo.h"
#include "platform/views/DeviceScreen.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

const bool registered = PluginRegistry::add<LocalNotification>(QStringLiteral("Notification"),
                                                               {{"notify", &LocalNotification::notify}});

bool isPresent(const QVariant &value) {
    return value.isValid() && !value.isNull();
}

// Missing and null values leave their key out. The disappear time, argument 3, counts only when
// the flag in argument 2 reads true. The key spellings are part of what a reader of the data sees.
QVariantMap dataMap(const PluginCommand &command) {
    QVariantMap data;
    const auto putPresent = [&data](const QString &key, const QVariant &value) {
        if (isPresent(value))
            data.insert(key, value);
    };
    if (LocalNotification::flagReadsTrue(command, 2))
        putPresent(QStringLiteral("disapperTime"), command.argument(3));
    putPresent(QStringLiteral("funcName"), command.argument(4));
    putPresent(QStringLiteral("funcParams"), command.argument(5));
    return data;
}

// Takes the first name that is not empty: display name, executable, then Qt's application name.
QString applicationName() {
    const ApplicationInfo info = ApplicationInfo::current();
    if (!info.displayName().isEmpty())
        return info.displayName();
    if (!info.executable().isEmpty())
        return info.executable();
    return QCoreApplication::applicationName();
}

DesktopNotifications::Notice noticeFor(const PluginCommand &command) {
    const QString name = applicationName();
    DesktopNotifications::Notice notice;
    notice.appName = name;
    notice.summary = name;
    notice.body = command.text(1).valueOr(QString());
    // Actions are pairs of key and label; "default" is the key desktops use for activating the
    // notice itself.
    notice.actions = {QStringLiteral("default"), command.text(0).valueOr(QString())};
    notice.hints = {
        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
        {QStringLiteral("x-lumo-data"), JsonText::write(dataMap(command)).value_or(QStringLiteral("{}"))}};
    return notice;
}

} // namespace

// A text is tried first and follows the setting rule; a value readable neither as text nor as
// boolean counts as false.
bool LocalNotification::flagReadsTrue(const PluginCommand &command, qsizetype index) {
    if (const Argument<QString> text = command.text(index))
        return LumoViewController::settingReadsTrue(*text);
    return command.boolean(index).valueOr(false);
}

void LocalNotification::notify(const PluginCommand &command) {
    const DesktopNotifications::Notice scheduled = noticeFor(command);
    // The timer is tied to the application, not the plugin, and the lambda owns a copy of the
    // notice, so delivery does not need the plugin to live through the delay.
    QTimer::singleShot(deliveryDelayMs, Qt::PreciseTimer, QCoreApplication::instance(), [scheduled] {
        DesktopNotifications::notify(scheduled, [](const QString &error) {
            if (!error.isEmpty())
                Log::print(QStringLiteral("No desktop notification service took the notice: %@"), {error});
        });
    });
    if (DeviceScreen *screen = DeviceScreen::main())
        screen->statusBarMessage()->showSuccess(scheduled.body);
}
