#pragma once

#include <QByteArray>

// Prepares the process for the web engine; must run before the application object is made.
class WebEngineEnvironment {
public:
    struct Options {
        bool headless = false;
        int remoteDebuggingPort = 0;
        // Off: the toolkit's noise (start-up dump, font warnings, view dumps) stays out of the terminal.
        bool verbose = true;
        // The engine's own lines on standard error go through the log (EngineOutput).
        bool captureEngineOutput = false;
    };
    static void prepare(const Options &options);
};
