#pragma once

#include "core/Log.h"

#include <QString>

#include <optional>

// The web engine writes its own lines ("[pid:tid:time:ERROR:file.cc(126)] text") straight to standard
// error, from this process and from the renderers it starts. Standard error becomes a pipe read on a
// thread of its own: the engine's lines reach the log with their level, for a verbose terminal and the
// log file; any other text goes on to the terminal unchanged.
class EngineOutput {
public:
    // Before the engine starts, so that its processes inherit the pipe.
    static void capture();
    // An engine line as a log entry; nothing for any other text.
    static std::optional<Log::Entry> entryOf(const QString &line);

private:
    static void relay(int pipe, int terminal);
};
