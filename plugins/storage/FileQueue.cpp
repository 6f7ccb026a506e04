/*
 * Lets at most one drain run on the thread pool: run starts it when none is active, and it works
 * through the list until it is empty.
 */
#include "plugins/storage/FileQueue.h"

#include <QMutexLocker>
#include <QThreadPool>

FileQueue &FileQueue::shared() {
    static FileQueue queue;
    return queue;
}

void FileQueue::run(std::function<void()> task) {
    QMutexLocker lock(&mutex_);
    tasks_.push_back(std::move(task));
    if (draining_)
        return;
    draining_ = true;
    QThreadPool::globalInstance()->start([this] { drain(); });
}

void FileQueue::drain() {
    for (;;) {
        std::function<void()> task;
        {
            QMutexLocker lock(&mutex_);
            // Clearing the flag under the same lock as the emptiness test means a task queued just
            // afterwards starts a new drain.
            if (tasks_.empty()) {
                draining_ = false;
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs without the lock, so other threads, or the task itself, can queue more work
        // meanwhile.
        task();
    }
}
