#include "core/PluginRegistry.h"

#include "core/ContainerPlugin.h"

PluginRegistry &PluginRegistry::instance() {
    static PluginRegistry registry;
    return registry;
}

bool PluginRegistry::add(const QString &className, Factory factory, const QMetaObject *type) {
    classes_.insert(className, Entry{std::move(factory), type});
    return true;
}

std::shared_ptr<ContainerPlugin> PluginRegistry::create(const QString &className) const {
    const auto it = classes_.constFind(className);
    return it == classes_.constEnd() ? nullptr : it->factory();
}

QStringList PluginRegistry::classNames() const {
    QStringList names = classes_.keys();
    names.sort();
    return names;
}

const QMetaObject *PluginRegistry::type(const QString &className) const {
    const auto it = classes_.constFind(className);
    return it == classes_.constEnd() ? nullptr : it->type;
}
