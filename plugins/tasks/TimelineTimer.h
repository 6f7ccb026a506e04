#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// A timer that lasts a duration: the end action once when the duration is over and the tick action
// every period before that. Both run on the main event loop. The end timer is made before the tick
// timer, so at a moment both are due the end comes first and stops the ticks.
class TimelineTimer : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    TimelineTimer(int durationSeconds, int periodSeconds, Action tick, Action end);

    int duration() const { return duration_; }
    int period() const { return period_; }
    bool isRunning() const { return running_; }
    QDateTime startTime() const { return startTime_; }

    // With a duration of zero or less nothing is scheduled.
    void start();
    void stop();

private:
    QTimer *makeTimer(int seconds, bool singleShot, const Action &action);

    int duration_;
    int period_;
    Action tick_;
    Action end_;
    bool running_ = false;
    QDateTime startTime_;
    QPointer<QTimer> endTimer_;
    QPointer<QTimer> tickTimer_;
};
