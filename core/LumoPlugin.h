#pragma once

#include "core/ContainerPlugin.h"
#include "core/PluginCommand.h"
#include "core/PluginRegistry.h"

class LumoCoreViewController;
class LumoViewController;

// The base of the system's plugins: adds the page controller of the plugin's page.
class LumoPlugin : public ContainerPlugin {
    Q_OBJECT
public:
    // The page controller holding the plugin's page, or null when the page is in none.
    LumoCoreViewController *lumoCoreVC() const;
    LumoViewController *lumoViewController() const;

protected:
    LumoPlugin() = default;
};
