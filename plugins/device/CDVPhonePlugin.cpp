/*
 * Serves a page's requests to write a text message or dial a number. Both operations read their
 * arguments through readText before doing anything, so a wrong kind stops them without a visible
 * effect. sms then checks the device and passes on to showComposer; dial builds a location and
 * gives it to the scheme handler.
 */
#include "plugins/device/CDVPhonePlugin.h"

#include "core/Log.h"
#include "core/LumoViewController.h"
#include "platform/device/UrlSchemeHandlers.h"
#include "platform/views/AlertView.h"
#include "plugins/device/MessageComposeViewController.h"

namespace {

// Initialised at program start for its side effect: it makes the plugin and its two operations
// known under these names.
const bool registered = PluginRegistry::add<CDVPhonePlugin>(
    QStringLiteral("Phone"), {{"sms", &CDVPhonePlugin::sms}, {"dial", &CDVPhonePlugin::dial}});

} // namespace

// True covers two cases, a text and an absent argument; the caller tells them apart by whether
// text holds a value.
bool CDVPhonePlugin::readText(const PluginCommand &command, qsizetype index, const QString &what,
                              std::optional<QString> *text) {
    text->reset();
    if (command.isAbsent(index))
        return true;
    *text = command.text(index).optional();
    if (!*text)
        Log::print(QStringLiteral("%@: the %@ must be a text; nothing was done."), {command.action, what});
    return text->has_value();
}

// The arguments are checked before the device, so a malformed call is logged and shows no alert.
void CDVPhonePlugin::sms(const PluginCommand &command) {
    std::optional<QString> recipients;
    std::optional<QString> body;
    if (!readText(command, 0, QStringLiteral("recipients"), &recipients) ||
        !readText(command, 1, QStringLiteral("message"), &body))
        return;
    if (!MessageComposeViewController::canSendText()) {
        if (LumoViewController *page = lumoViewController())
            AlertView::show(page->view(), QStringLiteral("Notice"), QStringLiteral("SMS Text not available."),
                            {QStringLiteral("OK")});
        return;
    }
    showComposer(recipients, body);
}

void CDVPhonePlugin::showComposer(const std::optional<QString> &recipients,
                                  const std::optional<QString> &text) {
    LumoViewController *page = lumoViewController();
    if (!page)
        return;
    auto composer = ViewController::create<MessageComposeViewController>();
    if (text)
        composer->setBody(*text);
    // Blanks around the numbers stay part of them.
    if (recipients)
        composer->setRecipients(recipients->split(QLatin1Char(',')));
    // The page may be destroyed while the composer is open, so the callback holds a guarded
    // pointer to it.
    const QPointer<LumoViewController> presenter(page);
    composer->setFinished(
        [presenter](MessageComposeViewController *finished, MessageComposeViewController::Result result) {
            // Only a sent message is logged, but each result closes the composer.
            if (result == MessageComposeViewController::Result::Sent)
                Log::print(QStringLiteral("Simulated text message to %@: %@"),
                           {finished->recipients().join(QLatin1Char(',')), finished->body()});
            if (presenter)
                presenter->dismissViewController(true);
        });
    page->presentViewController(composer, true);
}

// The number is required here: readText accepts an absent one, and the second test then ends the
// call without a log line.
void CDVPhonePlugin::dial(const PluginCommand &command) {
    std::optional<QString> number;
    if (!readText(command, 0, QStringLiteral("number"), &number) || !number)
        return;
    // Handed over exactly as built: no URL class may rewrite "tel://10086" as an address.
    const QString location = QStringLiteral("tel://") + *number;
    QString error;
    if (!UrlSchemeHandlers::open(location, &error))
        Log::print(QStringLiteral("Could not open %@: %@"), {location, error});
}
