/*
 * Forwards notifications posted in the process to a page's nativeCallback function.
 * registerReceiver() adds an observer under this plugin's pointer, the key by which the other two
 * actions and the destructor remove it. A notification arrives in onReceiveNotification() on the
 * posting thread, becomes a finished script there and is queued to the main thread to be run. Both
 * hops hold only weak pointers, so a notification under way does not keep an ended page's plugin
 * alive.
 */
#include "plugins/page/NativeBroadCast.h"

#include "core/JsonText.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"

#include <QCoreApplication>

namespace {

const bool registered =
    PluginRegistry::add<NativeBroadCast>(QStringLiteral("BroadCast"),
                                         {{"registerReceiver", &NativeBroadCast::registerReceiver},
                                          {"removeReceiver", &NativeBroadCast::removeReceiver},
                                          {"cleanReceiver", &NativeBroadCast::cleanReceiver}},
                                         PluginRegistry::Start::WithEachPage);

// Stands for absent data and for data that cannot be written as JSON. It reaches the page as a
// quoted text, not as a script null.
const QString noData = QStringLiteral("(null)");

// A script string literal in single quotes that reads back as the text itself.
QString singleQuoted(const QString &text) {
    QString literal;
    // Room for the two quotes; escapes may still make the literal grow beyond it.
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('\'');
    for (const QChar c : text) {
        switch (c.unicode()) {
        // Without doubling, the script parser would consume the backslashes that JSON uses for its
        // own escapes, and the page could no longer parse the data.
        case '\\':
            literal += QLatin1String("\\\\");
            break;
        // A bare quote would end the literal early: it's becomes 'it\'s'.
        case '\'':
            literal += QLatin1String("\\'");
            break;
        case '\n':
            literal += QLatin1String("\\n");
            break;
        case '\r':
            literal += QLatin1String("\\r");
            break;
        // U+2028 and U+2029 are line terminators in JavaScript, and engines before ES2019 reject
        // them raw inside a string literal, although JSON allows them.
        case 0x2028:
            literal += QLatin1String("\\u2028");
            break;
        case 0x2029:
            literal += QLatin1String("\\u2029");
            break;
        default:
            literal += c;
        }
    }
    literal += QLatin1Char('\'');
    return literal;
}

std::optional<QString> broadcastName(const PluginCommand &command) {
    // A bad name is logged here, so the callers just return without a message of their own.
    const Argument<QString> name = command.text(0);
    if (!name)
        Log::print(QStringLiteral("NativeBroadCast %@: argument 0 must be the broadcast's name (a text)."),
                   {command.action});
    return name.optional();
}

} // namespace

NativeBroadCast::~NativeBroadCast() {
    // Leaves no entry behind under a pointer that is about to become invalid.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void NativeBroadCast::registerReceiver(const PluginCommand &command) {
    const std::optional<QString> name = broadcastName(command);
    if (!name)
        return;
    // The centre may call from any thread, even while this plugin ends on the main thread.
    std::weak_ptr<NativeBroadCast> receiver = std::static_pointer_cast<NativeBroadCast>(shared_from_this());
    // The pointer passed first serves as the key for removal; the handler reaches the plugin only
    // through the weak pointer. Registering a name twice adds a second observer, and the page is
    // then called twice.
    NotificationCenter::defaultCenter().addObserver(this, *name,
                                                    [receiver](const Notification &notification) {
                                                        // The locked pointer keeps the plugin alive until
                                                        // the handler returns.
                                                        if (const auto self = receiver.lock())
                                                            self->onReceiveNotification(notification);
                                                    });
}

void NativeBroadCast::removeReceiver(const PluginCommand &command) {
    if (const std::optional<QString> name = broadcastName(command))
        NotificationCenter::defaultCenter().removeObserver(this, *name);
}

void NativeBroadCast::cleanReceiver(const PluginCommand &) {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void NativeBroadCast::onReceiveNotification(const Notification &notification) {
    // Built before queueing, so the notification need not outlive this call; the queued function
    // carries only the finished text.
    const QString script = callbackScript(notification);
    // A second weak pointer, because the page may end between queueing and running; the script is
    // then dropped.
    std::weak_ptr<NativeBroadCast> receiver = std::static_pointer_cast<NativeBroadCast>(shared_from_this());
    // The application object as context makes the function run on its thread. The queued
    // connection applies even when the poster is on that thread, so posting returns before the
    // page is called.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, script] {
            if (const auto self = receiver.lock())
                self->evaluateScript(script);
        },
        Qt::QueuedConnection);
}

QString NativeBroadCast::callbackScript(const Notification &notification) {
    const QString data =
        notification.userInfo ? JsonText::write(*notification.userInfo).value_or(noData) : noData;
    // Both texts go into one arg() call, which replaces the markers in a single pass; chained
    // calls would also replace a "%2" inside the name. A broadcast "a" without data gives
    // nativeCallback('a','(null)').
    return QStringLiteral("nativeCallback(%1,%2)").arg(singleQuoted(notification.name), singleQuoted(data));
}
