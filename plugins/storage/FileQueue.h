#pragma once

#include <QMutex>

#include <deque>
#include <functional>

// The file actions of every page, run one at a time in the order they were queued, on the shared
// background pool: writes to one path keep their order, and a read waits for no download (downloads
// go through the HTTP client and queue their bytes when they arrive).
class FileQueue {
public:
    static FileQueue &shared();

    // May be called from any thread.
    void run(std::function<void()> task);

private:
    void drain();

    QMutex mutex_;
    std::deque<std::function<void()>> tasks_;
    bool draining_ = false;
};
