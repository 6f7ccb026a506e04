#pragma once

#include "core/LumoPlugin.h"

// Local notices: each call hands its own notice to the desktop's notification service one second
// later, and shows the notice's text at once in the message bar over the status bar. The notice
// carries the page's data map (disappear time, function name and parameters) for whoever reads it;
// nothing here does. Keeps no state and never answers; where no notification service runs, one log
// line says so and nothing else changes.
class LocalNotification : public LumoPlugin {
    Q_OBJECT
public:
    static constexpr int deliveryDelayMs = 1000;

    // alert action, alert body, flag (a boolean, a number or a text), disappear time, function name,
    // function parameters; any of them may be missing or null
    void notify(const PluginCommand &command);

    // A number reads as true when it is not zero, a boolean as itself, a text by the setting rule.
    static bool flagReadsTrue(const PluginCommand &command, qsizetype index);
};
