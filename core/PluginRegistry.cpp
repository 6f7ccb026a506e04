#include "core/PluginRegistry.h"

#include "core/ContainerPlugin.h"

PluginRegistry &PluginRegistry::instance() {
    static PluginRegistry registry;
    return registry;
}

bool PluginRegistry::add(const QString &className, Factory factory) {
    factories_.insert(className, std::move(factory));
    return true;
}

std::shared_ptr<ContainerPlugin> PluginRegistry::create(const QString &className) const {
    const auto it = factories_.constFind(className);
    return it == factories_.constEnd() ? nullptr : (*it)();
}

QStringList PluginRegistry::classNames() const {
    QStringList names = factories_.keys();
    names.sort();
    return names;
}
