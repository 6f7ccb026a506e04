#include "plugins/storage/CDVSettingPlugin.h"

#include "core/JsonText.h"
#include "platform/storage/UserDefaults.h"
#include "plugins/storage/StoredValue.h"

LUMO_REGISTER_PLUGIN(CDVSettingPlugin)

namespace {

const QString prefix = QStringLiteral("zk:");

QStringList prefixedKeys(const UserDefaults &store) {
    QStringList keys;
    for (const QString &key : store.keys())
        if (key.startsWith(prefix))
            keys << key;
    return keys;
}

} // namespace

void CDVSettingPlugin::fail(const PluginCommand &command, const QString &text) {
    sendResult(PluginResult::withStatus(PluginResult::ERROR, text), command.callbackId);
}

void CDVSettingPlugin::set(const PluginCommand &command) {
    const std::optional<QString> key = command.textArgument(0);
    if (!key) {
        fail(command, QStringLiteral("The setting's key must be a text."));
        return;
    }
    QString error;
    if (!UserDefaults::standard().set(prefix + *key, command.argument(1), &error)) {
        fail(command, QStringLiteral("The setting was not saved: %1.").arg(error));
        return;
    }
    sendResult(PluginResult::withStatus(PluginResult::OK), command.callbackId);
}

void CDVSettingPlugin::get(const PluginCommand &command) {
    const std::optional<QString> key = command.textArgument(0);
    if (!key) {
        fail(command, QStringLiteral("The setting's key must be a text."));
        return;
    }
    const UserDefaults &store = UserDefaults::standard();
    const QVariant answer =
        store.contains(prefix + *key) ? StoredValue::forPage(store.get(prefix + *key)) : command.argument(1);
    sendResult(PluginResult::withStatus(PluginResult::OK, answer), command.callbackId);
}

void CDVSettingPlugin::remove(const PluginCommand &command) {
    const std::optional<QString> key = command.textArgument(0);
    if (!key) {
        fail(command, QStringLiteral("The setting's key must be a text."));
        return;
    }
    QString error;
    if (!UserDefaults::standard().remove(prefix + *key, &error))
        fail(command, QStringLiteral("The setting was not removed: %1.").arg(error));
}

void CDVSettingPlugin::clear(const PluginCommand &command) {
    UserDefaults &store = UserDefaults::standard();
    QString error;
    if (!store.remove(prefixedKeys(store), &error))
        fail(command, QStringLiteral("The settings were not cleared: %1.").arg(error));
}

void CDVSettingPlugin::load(const PluginCommand &command) {
    const UserDefaults &store = UserDefaults::standard();
    QVariantMap settings;
    for (const QString &key : prefixedKeys(store))
        settings.insert(key.mid(prefix.size()), StoredValue::forPage(store.get(key)));
    sendResult(
        PluginResult::withStatus(PluginResult::OK, JsonText::write(settings).value_or(QStringLiteral("{}"))),
        command.callbackId);
}
