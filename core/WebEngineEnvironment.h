#pragma once

// Prepares the process for the web engine; must run before the application object is made.
class WebEngineEnvironment {
public:
    struct Options {
        bool headless = false;
        int remoteDebuggingPort = 0;
    };
    static void prepare(const Options &options);
};
