#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ContainerPlugin;
struct QMetaObject;

// Plugin classes by class name. A plugin registers itself from its source file:
//     LUMO_REGISTER_PLUGIN(CDVPage)
class PluginRegistry {
public:
    using Factory = std::function<std::shared_ptr<ContainerPlugin>()>;

    static PluginRegistry &instance();

    bool add(const QString &className, Factory factory, const QMetaObject *type);
    bool contains(const QString &className) const { return classes_.contains(className); }
    std::shared_ptr<ContainerPlugin> create(const QString &className) const;
    // Every registered class, sorted; its type tells its actions without making an instance.
    QStringList classNames() const;
    const QMetaObject *type(const QString &className) const;

private:
    struct Entry {
        Factory factory;
        const QMetaObject *type;
    };
    QHash<QString, Entry> classes_;
};

#define LUMO_REGISTER_PLUGIN(Class)                                                                          \
    namespace {                                                                                              \
    const bool Class##Registered = PluginRegistry::instance().add(                                           \
        QStringLiteral(#Class), [] { return ContainerPlugin::create<Class>(); }, &Class::staticMetaObject);  \
    }
