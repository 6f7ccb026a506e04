/*
 * Runs a page script on a timer and keeps the task registered by id in the core controller's
 * global store. Each tick queues the script on the event loop, and the end of the duration queues
 * one last run and frees the id.
 */
#include "plugins/tasks/TimeTask.h"

#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"

#include <QTimer>

TimeTask::TimeTask(const QString &id, const QString &action, int periodSeconds, int durationSeconds,
                   LumoCoreViewController *core)
    : id_(id), action_(action),
      timer_(
          durationSeconds, periodSeconds, [this] { queueRun(); }, [this] { end(); }),
      core_(core) {}

std::shared_ptr<TimeTask> TimeTask::create(const QString &id, const QString &action, int periodSeconds,
                                           int durationSeconds, LumoCoreViewController *core) {
    // Released through the event loop: a task may lose its entry inside its own timer's action.
    return std::shared_ptr<TimeTask>(new TimeTask(id, action, periodSeconds, durationSeconds, core),
                                     [](TimeTask *task) { task->deleteLater(); });
}

std::shared_ptr<TimeTask> TimeTask::fromStoreValue(const QVariant &value) {
    // Other kinds of values can sit in the same store, so anything but a task gives null.
    if (value.metaType() != QMetaType::fromType<std::shared_ptr<TimeTask>>())
        return nullptr;
    return value.value<std::shared_ptr<TimeTask>>();
}

QVariant TimeTask::storeValue(const std::shared_ptr<TimeTask> &task) {
    return QVariant::fromValue(task);
}

void TimeTask::start(bool immediately) {
    if (immediately)
        queueRun();
    timer_.start();
    // With no duration to wait for, the id is freed on a later turn of the event loop, not inside
    // this call.
    if (timer_.duration() <= 0)
        QTimer::singleShot(0, this, [this] { freeId(); });
}

// The queued function copies the script and does not use this, so it still runs when the task is
// released first; end relies on that.
void TimeTask::queueRun() {
    if (!core_)
        return;
    // Each run goes to the page on top at the moment it runs.
    QTimer::singleShot(0, core_.data(), [core = core_, action = action_] {
        LumoViewController *page = core ? core->getCurrentVC() : nullptr;
        if (page && page->webView())
            page->webView()->evaluateScript(action);
    });
}

void TimeTask::end() {
    queueRun();
    freeId();
}

void TimeTask::freeId() {
    if (!core_)
        return;
    QVariantMap &store = core_->globalVariable();
    // A newer task may have taken over the id, so the entry is removed only if it still holds this
    // one.
    if (fromStoreValue(store.value(id_)).get() == this)
        store.remove(id_);
}
