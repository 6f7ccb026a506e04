#pragma once

#include "core/ContainerPlugin.h"
#include "core/PluginCommand.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

// The plugin inventory: every plugin class by class name, with the service name pages use for it,
// whether it starts with each page, and its actions. A plugin registers itself from its source file,
// and this table is the only list of its actions: the bridge dispatches through it, and --init's
// container.xml, the typings check and the plugin reference check read it.
//     const bool registered = PluginRegistry::add<CDVRotation>(
//         QStringLiteral("Rotation"), {{"setRotation", &CDVRotation::setRotation}});
class PluginRegistry {
public:
    using Factory = std::function<std::shared_ptr<ContainerPlugin>()>;
    using Invoker = std::function<void(ContainerPlugin &plugin, const PluginCommand &command)>;
    // Made when the page's view loads (broadcasts must reach pages that never called the service), or
    // at the first command for it.
    enum class Start { OnFirstCommand, WithEachPage };

    template <typename T> struct ActionOf {
        const char *name;
        void (T::*run)(const PluginCommand &command);
    };

    struct PluginClass {
        QString name;
        QString service;
        Start start = Start::OnFirstCommand;
        // In the order the class declares them.
        QStringList actions;
        QHash<QString, Invoker> invokers;
        Factory factory;
    };

    static PluginRegistry &instance();

    template <typename T>
    static bool add(const QString &service, std::initializer_list<ActionOf<T>> actions,
                    Start start = Start::OnFirstCommand) {
        PluginClass entry{QString::fromLatin1(T::staticMetaObject.className()), service, start, {}, {},
                          [] { return ContainerPlugin::create<T>(); }};
        for (const ActionOf<T> &action : actions) {
            const QString name = QString::fromLatin1(action.name);
            entry.actions << name;
            entry.invokers.insert(name,
                                  [run = action.run](ContainerPlugin &plugin, const PluginCommand &command) {
                                      (static_cast<T &>(plugin).*run)(command);
                                  });
        }
        return instance().insert(std::move(entry), &T::staticMetaObject);
    }

    bool contains(const QString &className) const { return classes_.contains(className); }
    std::shared_ptr<ContainerPlugin> create(const QString &className) const;
    // Every registered class, sorted by name.
    QStringList classNames() const;
    const PluginClass *find(const QString &className) const;
    // The operation of an action of the plugin's class; null when the class has no such action.
    const Invoker *action(const ContainerPlugin &plugin, const QString &action) const;

private:
    bool insert(PluginClass entry, const QMetaObject *type);

    QHash<QString, PluginClass> classes_;
    QHash<const QMetaObject *, QString> namesByType_;
};
