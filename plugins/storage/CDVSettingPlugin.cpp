/*
 * Maps page settings onto the shared user-defaults store by putting the prefix before each key on
 * the way in and taking it off when load lists them. Values go in as the page sent them and come
 * out through StoredValue. A failed change answers an error with the store's reason; of the
 * changing actions, set is the one that also answers success.
 */
#include "plugins/storage/CDVSettingPlugin.h"

#include "platform/storage/UserDefaults.h"
#include "plugins/storage/StoredValue.h"

namespace {

const bool registered =
    PluginRegistry::add<CDVSettingPlugin>(QStringLiteral("Setting"), {{"set", &CDVSettingPlugin::set},
                                                                      {"get", &CDVSettingPlugin::get},
                                                                      {"remove", &CDVSettingPlugin::remove},
                                                                      {"clear", &CDVSettingPlugin::clear},
                                                                      {"load", &CDVSettingPlugin::load}});

const QString prefix = QStringLiteral("zk:");

// The keys keep their prefix, so clear and load can hand them straight back to the store. Being a
// separate list, it is also unaffected when clear removes the entries.
QStringList prefixedKeys(const UserDefaults &store) {
    QStringList keys;
    for (const QString &key : store.keys())
        if (key.startsWith(prefix))
            keys << key;
    return keys;
}

} // namespace

void CDVSettingPlugin::set(const PluginCommand &command) {
    const Argument<QString> key = command.text(0, QStringLiteral("key"));
    if (!key) {
        fail(command, key.error());
        return;
    }
    QString error;
    if (!UserDefaults::standard().set(prefix + *key, command.argument(1), &error)) {
        fail(command, QStringLiteral("The setting was not saved: %1.").arg(error));
        return;
    }
    succeed(command);
}

void CDVSettingPlugin::get(const PluginCommand &command) {
    const Argument<QString> key = command.text(0, QStringLiteral("key"));
    if (!key) {
        fail(command, key.error());
        return;
    }
    // The default is chosen by whether the key exists, not by its value, so a stored false or
    // empty text still wins. The default goes back exactly as the page passed it.
    const UserDefaults &store = UserDefaults::standard();
    const QVariant answer =
        store.contains(prefix + *key) ? StoredValue::forPage(store.get(prefix + *key)) : command.argument(1);
    succeed(command, answer);
}

void CDVSettingPlugin::remove(const PluginCommand &command) {
    const Argument<QString> key = command.text(0, QStringLiteral("key"));
    if (!key) {
        fail(command, key.error());
        return;
    }
    QString error;
    if (!UserDefaults::standard().remove(prefix + *key, &error))
        fail(command, QStringLiteral("The setting was not removed: %1.").arg(error));
}

void CDVSettingPlugin::clear(const PluginCommand &command) {
    UserDefaults &store = UserDefaults::standard();
    QString error;
    // All prefixed keys go in a single call, so one error covers the whole clearing.
    if (!store.remove(prefixedKeys(store), &error))
        fail(command, QStringLiteral("The settings were not cleared: %1.").arg(error));
}

void CDVSettingPlugin::load(const PluginCommand &command) {
    const UserDefaults &store = UserDefaults::standard();
    QVariantMap settings;
    // Cuts off the three characters of the prefix, so "zk:theme" is listed as "theme", the name
    // that get and set take.
    for (const QString &key : prefixedKeys(store))
        settings.insert(key.mid(prefix.size()), StoredValue::forPage(store.get(key)));
    succeedWithJsonText(command, settings);
}
