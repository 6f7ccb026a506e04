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

    // The one object of the interface's module (Interface::moduleFile, made by Interface::factory),
    // made on the first call from whichever thread and kept until exit, like the module itself;
    // nullptr, with a log line naming the module and the loader's reason, when it cannot be loaded or
    // lacks the factory. The module is asked once.
    template <typename Interface> static Interface *shared() {
        static Interface *const made = make<Interface>();
        return made;
    }

private:
    template <typename Interface> static Interface *make() {
        using Factory = Interface *(*)();
        const auto factory = reinterpret_cast<Factory>(resolve(Interface::moduleFile, Interface::factory));
        return factory ? factory() : nullptr;
    }
    static void *resolve(const char *fileName, const char *symbol);
};
