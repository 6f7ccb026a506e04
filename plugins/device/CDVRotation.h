#pragma once

#include "core/LumoPlugin.h"

// Forwards a page's wish for portrait (1) or landscape (3) to its page controller, when that
// controller offers the optional invokable operation `setRotation(int)`; the debugging edition's
// controller turns the simulated screen. Never answers.
class CDVRotation : public LumoPlugin {
    Q_OBJECT
public:
    static constexpr int portrait = 1;
    static constexpr int landscape = 3;

    // orientation text: "portrait", anything else reads as landscape
    void setRotation(const PluginCommand &command);
};
