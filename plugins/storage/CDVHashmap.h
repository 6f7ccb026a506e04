#pragma once

#include "core/LumoPlugin.h"

#include <QVariantMap>

#include <optional>

// Named key/value maps that survive restarts: one XML property-list file per map in the home's
// Documents folder. Every action reads the file afresh (parsing it again only when its bytes changed)
// and every change replaces it atomically, so the instances of all pages and other writers of the
// files see the same maps. A change that cannot be saved answers an error and
// leaves the file as it was.
class CDVHashmap : public LumoPlugin {
    Q_OBJECT
public:
    // name, key, value
    void set(const PluginCommand &command);
    // name, array of keys
    void get(const PluginCommand &command);
    // name
    void readKeys(const PluginCommand &command);
    void readValues(const PluginCommand &command);
    void readAll(const PluginCommand &command);
    // name, array of keys
    void remove(const PluginCommand &command);
    // name
    void clear(const PluginCommand &command);

private:
    // The map's file, or nothing (with an error answered) when the name would leave Documents.
    std::optional<QString> mapPath(const PluginCommand &command);
    // The map's keys argument as texts, or nothing (with an error answered).
    std::optional<QStringList> keysArgument(const PluginCommand &command);
    void write(const PluginCommand &command, const QString &path, const QVariantMap &map);
    void answerRead(const PluginCommand &command, const std::function<QVariant(const QVariantMap &)> &answer);
};
