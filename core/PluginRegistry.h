#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ContainerPlugin;

// Plugin classes by class name. A plugin registers itself from its source file:
//     LUMO_REGISTER_PLUGIN(CDVPage)
class PluginRegistry {
public:
    using Factory = std::function<std::shared_ptr<ContainerPlugin>()>;

    static PluginRegistry &instance();

    bool add(const QString &className, Factory factory);
    bool contains(const QString &className) const { return factories_.contains(className); }
    // Every registered class name, sorted.
    QStringList classNames() const;
    std::shared_ptr<ContainerPlugin> create(const QString &className) const;

private:
    QHash<QString, Factory> factories_;
};

#define LUMO_REGISTER_PLUGIN(Class)                                                                          \
    namespace {                                                                                              \
    const bool Class##Registered = PluginRegistry::instance().add(                                           \
        QStringLiteral(#Class), [] { return ContainerPlugin::create<Class>(); });                            \
    }
