#pragma once

#include <sys/types.h>

#include <vector>

// The web engine's helper processes (its zygote and the renderers) run below this process. The engine
// ends them as it shuts down, but a renderer that is still starting can outlive this process by
// seconds; whatever is left below it when this process exits is ended with it.
class HelperProcesses {
public:
    // Once, before the engine starts: at exit, every process below this one gets SIGKILL.
    static void endAtExit();
    // The processes below root, children before grandchildren.
    static std::vector<pid_t> below(pid_t root);

private:
    static void endAll();
};
