#pragma once

#include "core/LumoPlugin.h"

// A plugin for tests of the bridge: answers in every way a plugin may.
class LumoTestPlugin : public LumoPlugin {
    Q_OBJECT
public:
    // OK with argument 0 as the message (any kind).
    Q_INVOKABLE void echo(const PluginCommand &command);
    // ERROR with argument 0 as the message.
    Q_INVOKABLE void fail(const PluginCommand &command);
    // OK without a message.
    Q_INVOKABLE void okStatusOnly(const PluginCommand &command);
    // Answers to the callback id "INVALID" instead of the command's.
    Q_INVOKABLE void answerInvalid(const PluginCommand &command);
    // Answers OK with argument 0 after argument 1 milliseconds.
    Q_INVOKABLE void later(const PluginCommand &command);
    // Answers OK with argument 0 from a background thread.
    Q_INVOKABLE void fromThread(const PluginCommand &command);
    // Answers OK with a number that identifies this plugin instance.
    Q_INVOKABLE void instance(const PluginCommand &command);
    // Answers nothing.
    Q_INVOKABLE void silent(const PluginCommand &command);

    static int instancesMade;

private:
    friend class ContainerPlugin;
    LumoTestPlugin();
    const int number_;
};
