#pragma once

#include "core/LumoPlugin.h"

// Small settings of pages, kept in the application's user-defaults store under keys that begin
// with "zk:", so that listing and clearing them leaves the application's other defaults alone.
class CDVSettingPlugin : public LumoPlugin {
    Q_OBJECT
public:
    // key, value
    Q_INVOKABLE void set(const PluginCommand &command);
    // key, default
    Q_INVOKABLE void get(const PluginCommand &command);
    // key; answers only when the store cannot be saved
    Q_INVOKABLE void remove(const PluginCommand &command);
    // answers only when the store cannot be saved
    Q_INVOKABLE void clear(const PluginCommand &command);
    Q_INVOKABLE void load(const PluginCommand &command);

private:
    void fail(const PluginCommand &command, const QString &text);
};
