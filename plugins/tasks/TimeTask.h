#pragma once

#include "plugins/tasks/TimelineTimer.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class LumoCoreViewController;

// One named repeating task: its script runs in the page that is current at each run, every period
// until the duration is over, and once more at the end; then the task frees its id in the global
// variable store. The store's entry owns the task, so removing the entry ends it. The task keeps
// the page controller it started under, so it goes on after the page that started it has closed.
class TimeTask : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<TimeTask> create(const QString &id, const QString &action, int periodSeconds,
                                            int durationSeconds, LumoCoreViewController *core);
    // The task a value of the store holds, or null for an ordinary variable.
    static std::shared_ptr<TimeTask> fromStoreValue(const QVariant &value);
    static QVariant storeValue(const std::shared_ptr<TimeTask> &task);

    const QString &action() const { return action_; }
    const TimelineTimer &timer() const { return timer_; }

    // Queues the immediate run first when asked. A task with no duration ends after it.
    void start(bool immediately);
    // No further run, not even the last one.
    void stop() { timer_.stop(); }

private:
    TimeTask(const QString &id, const QString &action, int periodSeconds, int durationSeconds,
             LumoCoreViewController *core);

    void queueRun();
    void end();
    void freeId();

    QString id_;
    QString action_;
    TimelineTimer timer_;
    QPointer<LumoCoreViewController> core_;
};

Q_DECLARE_METATYPE(std::shared_ptr<TimeTask>)
