#pragma once

#include "core/LumoPlugin.h"

#include <QString>

// Reads one code of many kinds with a new full-screen scan view, presented from the page
// controller. The view's result callback holds this plugin and the command's callback id until
// the view is released; back answers nothing.
class ScannerPlugin : public LumoPlugin {
    Q_OBJECT
public:
    // No arguments. OK: the first code's text. ERROR "No camera is available." without a camera.
    // Back: nothing.
    void scan(const PluginCommand &command);
};
