#pragma once

#include <QByteArray>

// The web engine's command-line flags that the container adds to those given in the environment
// (QTWEBENGINE_CHROMIUM_FLAGS); a flag given there wins. Needs nothing but the toolkit's core, so the
// benchmarks' bare engine program starts with exactly the same flags.
class EngineFlags {
public:
    // Every flag the container adds, for an offscreen or a windowed engine.
    static QByteArray forContainer(QByteArray given, bool offscreen);
    // The flags that make pages see the simulated device; a --blink-settings given is merged with
    // ours (the given values win).
    static QByteArray withDevice(QByteArray given);
};
