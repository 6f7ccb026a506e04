#include "TestPlugin.h"

#include <QTimer>

int LumoTestPlugin::instancesMade = 0;

LUMO_REGISTER_PLUGIN(LumoTestPlugin)

LumoTestPlugin::LumoTestPlugin() : number_(++instancesMade) {}

void LumoTestPlugin::echo(const PluginCommand &command) {
    sendResult(PluginResult::withStatus(PluginResult::OK, command.argument(0)), command.callbackId);
}

void LumoTestPlugin::fail(const PluginCommand &command) {
    sendResult(PluginResult::withStatus(PluginResult::ERROR, command.argument(0)), command.callbackId);
}

void LumoTestPlugin::okStatusOnly(const PluginCommand &command) {
    sendResult(PluginResult::withStatus(PluginResult::OK), command.callbackId);
}

void LumoTestPlugin::answerInvalid(const PluginCommand &) {
    sendResult(PluginResult::withStatus(PluginResult::OK, QStringLiteral("never")),
               QStringLiteral("INVALID"));
}

void LumoTestPlugin::later(const PluginCommand &command) {
    QTimer::singleShot(command.argument(1).toInt(), this, [self = shared_from_this(), command] {
        self->sendResult(PluginResult::withStatus(PluginResult::OK, command.argument(0)), command.callbackId);
    });
}

void LumoTestPlugin::fromThread(const PluginCommand &command) {
    runBackground([this, command] {
        sendResult(PluginResult::withStatus(PluginResult::OK, command.argument(0)), command.callbackId);
    });
}

void LumoTestPlugin::instance(const PluginCommand &command) {
    sendResult(PluginResult::withStatus(PluginResult::OK, number_), command.callbackId);
}

void LumoTestPlugin::silent(const PluginCommand &) {}
