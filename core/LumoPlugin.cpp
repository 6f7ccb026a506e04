/*
 * Gives plugins their way to the screen and to the calling page. The page and its controller are
 * looked up afresh on each call, and each answer goes out through sendResult under the callback id
 * of its command.
 */
#include "core/LumoPlugin.h"

#include "core/JsonText.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"

LumoViewController *LumoPlugin::lumoViewController() const {
    return qobject_cast<LumoViewController *>(viewController());
}

LumoCoreViewController *LumoPlugin::lumoCoreVC() const {
    LumoViewController *page = lumoViewController();
    return page ? page->lumoCore() : nullptr;
}

ViewController *LumoPlugin::presenter() const {
    if (LumoCoreViewController *core = lumoCoreVC())
        return core;
    return lumoViewController();
}

void LumoPlugin::succeed(const PluginCommand &command) {
    sendResult(PluginResult::withStatus(PluginResult::OK), command.callbackId);
}

void LumoPlugin::succeed(const PluginCommand &command, const QVariant &message) {
    sendResult(PluginResult::withStatus(PluginResult::OK, message), command.callbackId);
}

void LumoPlugin::succeedWithJsonText(const PluginCommand &command, const QVariant &value) {
    // The page gets a text to parse, not an object; a value that cannot be written goes out as {}.
    succeed(command, JsonText::write(value).value_or(QStringLiteral("{}")));
}

void LumoPlugin::fail(const PluginCommand &command, const QString &text) {
    sendResult(PluginResult::withStatus(PluginResult::ERROR, text), command.callbackId);
}
