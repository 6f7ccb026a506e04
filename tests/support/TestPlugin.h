#pragma once

#include "core/LumoPlugin.h"

// A plugin for tests of the bridge: answers in every way a plugin may.
class LumoTestPlugin : public LumoPlugin {
    Q_OBJECT
public:
    // OK with argument 0 as the message (any kind).
    void echo(const PluginCommand &command);
    // ERROR with argument 0 as the message.
    void fail(const PluginCommand &command);
    // OK without a message.
    void okStatusOnly(const PluginCommand &command);
    // Answers to the callback id "INVALID" instead of the command's.
    void answerInvalid(const PluginCommand &command);
    // Answers OK with argument 0 after argument 1 milliseconds.
    void later(const PluginCommand &command);
    // Answers OK with argument 0 from a background thread.
    void fromThread(const PluginCommand &command);
    // Answers OK with a number that identifies this plugin instance.
    void instance(const PluginCommand &command);
    // Answers nothing.
    void silent(const PluginCommand &command);

    static int instancesMade;

private:
    friend class ContainerPlugin;
    LumoTestPlugin();
    const int number_;
};
