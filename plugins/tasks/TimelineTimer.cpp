#include "plugins/tasks/TimelineTimer.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

// QTimer counts milliseconds in an int: longer spans wait as long as it can.
std::chrono::milliseconds span(int seconds) {
    const qint64 ms = qint64(seconds) * 1000;
    return std::chrono::milliseconds(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

} // namespace

TimelineTimer::TimelineTimer(int durationSeconds, int periodSeconds, Action tick, Action end)
    : duration_(durationSeconds), period_(periodSeconds), tick_(std::move(tick)), end_(std::move(end)) {}

QTimer *TimelineTimer::makeTimer(int seconds, bool singleShot, const Action &action) {
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(singleShot);
    timer->setInterval(span(seconds));
    connect(timer, &QTimer::timeout, this, [action] {
        if (action)
            action();
    });
    timer->start();
    return timer;
}

void TimelineTimer::start() {
    if (duration_ <= 0)
        return;
    running_ = true;
    startTime_ = QDateTime::currentDateTime();
    endTimer_ = makeTimer(duration_, true, [this] {
        stop();
        if (end_)
            end_();
    });
    if (period_ > 0 && period_ <= duration_)
        tickTimer_ = makeTimer(period_, false, tick_);
}

void TimelineTimer::stop() {
    for (QTimer *timer : {endTimer_.data(), tickTimer_.data()}) {
        if (!timer)
            continue;
        timer->stop();
        timer->deleteLater();
    }
    endTimer_ = nullptr;
    tickTimer_ = nullptr;
    startTime_ = QDateTime();
    running_ = false;
}
