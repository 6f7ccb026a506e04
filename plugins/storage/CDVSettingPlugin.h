#pragma once

#include "core/LumoPlugin.h"

// Small settings of pages, kept in the application's user-defaults store under keys that begin
// with "zk:", so that listing and clearing them leaves the application's other defaults alone.
class CDVSettingPlugin : public LumoPlugin {
    Q_OBJECT
public:
    // key, value
    void set(const PluginCommand &command);
    // key, default
    void get(const PluginCommand &command);
    // key; answers only when the store cannot be saved
    void remove(const PluginCommand &command);
    // answers only when the store cannot be saved
    void clear(const PluginCommand &command);
    void load(const PluginCommand &command);
};
