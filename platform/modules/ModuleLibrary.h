#pragma once

#include <QString>
#include <QStringList>

// A shared library of the container's own that lumo-debug does not link but loads the first time
// its part is needed, so that the libraries it brings are not mapped at every start. A module is
// found beside the executable (the build tree) or in ../lib/lumo from it (an installed tree), never
// through the current folder or the environment; one linked into the program is used as it is.
// A loaded module stays until exit.
class ModuleLibrary {
public:
    // The folders a module is looked for in, first to last, from the executable's own path.
    static QStringList folders();

    // An object made by the module's factory, the module loaded first if it is not yet; nullptr, with
    // a log line naming the module and the loader's reason, when it cannot be loaded or lacks the
    // factory. Callers keep what it made: each call loads and makes again.
    template <typename Interface> static Interface *make(const char *fileName, const char *factory) {
        using Factory = Interface *(*)();
        const auto made = reinterpret_cast<Factory>(resolve(fileName, factory));
        return made ? made() : nullptr;
    }

private:
    static void *resolve(const char *fileName, const char *symbol);
};
