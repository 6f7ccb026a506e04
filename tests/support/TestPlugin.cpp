/*
 * Answers bridge commands in ways that differ in status, message, timing and thread, or not at
 * all. The table below ties action names to methods, and each method replies through the command's
 * callback id, except answerInvalid() and silent().
 */
#include "TestPlugin.h"

#include <QTimer>

#include <algorithm>

int LumoTestPlugin::instancesMade = 0;

namespace {

// The constant exists for its initialiser, which registers the plugin during static
// initialisation.
const bool registered = PluginRegistry::add<LumoTestPlugin>(
    QStringLiteral("Test"), {{"echo", &LumoTestPlugin::echo},
                             {"fail", &LumoTestPlugin::fail},
                             {"okStatusOnly", &LumoTestPlugin::okStatusOnly},
                             {"answerInvalid", &LumoTestPlugin::answerInvalid},
                             {"later", &LumoTestPlugin::later},
                             {"fromThread", &LumoTestPlugin::fromThread},
                             {"instance", &LumoTestPlugin::instance},
                             {"silent", &LumoTestPlugin::silent}});

} // namespace

// The count goes up first, so the first instance is number 1 and a new number shows that another
// instance was made.
LumoTestPlugin::LumoTestPlugin() : number_(++instancesMade) {}

void LumoTestPlugin::echo(const PluginCommand &command) {
    succeed(command, command.argument(0));
}

void LumoTestPlugin::fail(const PluginCommand &command) {
    sendResult(PluginResult::withStatus(PluginResult::ERROR, command.argument(0)), command.callbackId);
}

void LumoTestPlugin::okStatusOnly(const PluginCommand &command) {
    succeed(command);
}

void LumoTestPlugin::answerInvalid(const PluginCommand &) {
    sendResult(PluginResult::withStatus(PluginResult::OK, QStringLiteral("never")),
               QStringLiteral("INVALID"));
}

void LumoTestPlugin::later(const PluginCommand &command) {
    // At most a second: a fuzzed delay of days would keep the command alive for the whole run.
    const int delay = std::clamp(command.argument(1).toInt(), 0, 1000);
    // The lambda holds a shared pointer to the plugin, so it lives until the timer fires; with the
    // plugin as context, its destruction would cancel the answer.
    QTimer::singleShot(delay, this,
                       [this, self = shared_from_this(), command] { succeed(command, command.argument(0)); });
}

void LumoTestPlugin::fromThread(const PluginCommand &command) {
    runBackground([this, command] { succeed(command, command.argument(0)); });
}

void LumoTestPlugin::instance(const PluginCommand &command) {
    succeed(command, number_);
}

void LumoTestPlugin::silent(const PluginCommand &) {}
