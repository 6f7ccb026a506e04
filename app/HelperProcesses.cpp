/*
 * Kills all descendants of this process when it exits normally. The process tree is rebuilt from
 * /proc at that moment, so nothing has to be registered as helpers start.
 */
#include "app/HelperProcesses.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// The parent of a process, from /proc/PID/stat (after the name, which may hold spaces and brackets).
pid_t parentOf(const std::string &pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The last bracket is the name's end, as only a state letter and numbers follow. In "42 (a b)
    // S 17" it is at index 7, so the parent's number starts at 11. A process that has vanished
    // meanwhile gives empty text and parent 0.
    const auto nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 4 > text.size())
        return 0;
    return pid_t(std::atol(text.c_str() + nameEnd + 4)); // ") S PPID"
}

std::multimap<pid_t, pid_t> childrenByParent() {
    std::multimap<pid_t, pid_t> children;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos)
            children.emplace(parentOf(name), pid_t(std::atol(name.c_str())));
    }
    return children;
}

} // namespace

void HelperProcesses::endAtExit() {
    std::atexit(&HelperProcesses::endAll);
}

std::vector<pid_t> HelperProcesses::below(pid_t root) {
    const std::multimap<pid_t, pid_t> children = childrenByParent();
    std::vector<pid_t> found;
    std::vector<pid_t> parents{root};
    // The loop runs by index because parents grows inside it, which would invalidate iterators.
    for (std::size_t i = 0; i < parents.size(); ++i) {
        const auto [first, last] = children.equal_range(parents[i]);
        for (auto it = first; it != last; ++it) {
            found.push_back(it->second);
            parents.push_back(it->second);
        }
    }
    return found;
}

void HelperProcesses::endAll() {
    // The full list is gathered before the first kill: children of a killed process get a new
    // parent and would no longer be found.
    for (const pid_t pid : below(::getpid()))
        ::kill(pid, SIGKILL);
}
