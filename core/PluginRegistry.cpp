/*
 * Finds plugin classes by name, and their actions by the type of a live plugin. add fills both
 * tables through insert, and create and action look up the same entry.
 */
#include "core/PluginRegistry.h"

#include "core/ContainerPlugin.h"

PluginRegistry &PluginRegistry::instance() {
    static PluginRegistry registry;
    return registry;
}

bool PluginRegistry::insert(PluginClass entry, const QMetaObject *type) {
    namesByType_.insert(type, entry.name);
    classes_.insert(entry.name, std::move(entry));
    // The constant result lets add initialise a static variable, which is how a source file
    // registers its class.
    return true;
}

std::shared_ptr<ContainerPlugin> PluginRegistry::create(const QString &className) const {
    const PluginClass *entry = find(className);
    return entry ? entry->factory() : nullptr;
}

QStringList PluginRegistry::classNames() const {
    QStringList names = classes_.keys();
    names.sort();
    return names;
}

const PluginRegistry::PluginClass *PluginRegistry::find(const QString &className) const {
    const auto it = classes_.constFind(className);
    // The pointer leads into the table, so a later insert may invalidate it.
    return it == classes_.constEnd() ? nullptr : &*it;
}

const PluginRegistry::Invoker *PluginRegistry::action(const ContainerPlugin &plugin,
                                                      const QString &action) const {
    // metaObject() gives the plugin's actual class, so the invoker's static_cast meets the type it
    // was made for; an unregistered class finds no actions.
    const PluginClass *entry = find(namesByType_.value(plugin.metaObject()));
    if (!entry)
        return nullptr;
    const auto it = entry->invokers.constFind(action);
    return it == entry->invokers.constEnd() ? nullptr : &*it;
}
