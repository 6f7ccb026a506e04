#pragma once

#include "core/PluginCommand.h"

#include <QString>

#include <vector>

// A page's batch of commands: a JSON array whose elements are
// [callbackId or null, service, action, argumentsArray] or, from the Promise form,
// [callbackId, service, action, argumentsArray, true]. What is not of that shape is logged and left
// out; the commands around it are kept.
class CommandBatch {
public:
    static std::vector<PluginCommand> parse(const QString &text);
};
