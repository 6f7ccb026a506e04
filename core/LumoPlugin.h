#pragma once

#include "core/ContainerPlugin.h"
#include "core/PluginCommand.h"
#include "core/PluginRegistry.h"

class LumoCoreViewController;
class LumoViewController;
class ViewController;

// The base of the system's plugins: adds the page controller of the plugin's page, and the one way
// every action answers. The answers may be sent from any thread.
class LumoPlugin : public ContainerPlugin {
    Q_OBJECT
public:
    // The page controller holding the plugin's page, or null when the page is in none.
    LumoCoreViewController *lumoCoreVC() const;
    LumoViewController *lumoViewController() const;
    // Where screens over the whole page stack are presented from: the page controller, or the page
    // itself when it is in none; null when the page has gone.
    ViewController *presenter() const;

protected:
    LumoPlugin() = default;

    // OK with the status text "OK".
    void succeed(const PluginCommand &command);
    // OK with a message of any kind; an invalid value arrives as null.
    void succeed(const PluginCommand &command, const QVariant &message);
    // OK with the compact JSON text of the value.
    void succeedWithJsonText(const PluginCommand &command, const QVariant &value);
    // ERROR with a readable text.
    void fail(const PluginCommand &command, const QString &text);
};
