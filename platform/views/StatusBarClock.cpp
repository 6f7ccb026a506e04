#include "platform/views/StatusBarClock.h"

StatusBarClock::StatusBarClock(QObject *parent) : QObject(parent) {
    tickTimer_.setSingleShot(true);
    // A coarse timer may fire seconds away from a minute-long interval.
    tickTimer_.setTimerType(Qt::PreciseTimer);
    connect(&tickTimer_, &QTimer::timeout, this, &StatusBarClock::tick);
    tick();
}

QString StatusBarClock::textAt(const QTime &time) {
    return time.toString(QStringLiteral("hh:mm"));
}

int StatusBarClock::msUntilNextMinute(const QTime &time) {
    constexpr int minuteMs = 60 * 1000;
    return minuteMs - (time.second() * 1000 + time.msec());
}

void StatusBarClock::tick() {
    // A timer that fires a moment early shows the old minute once more and comes back at once.
    const QTime now = QTime::currentTime();
    const QString text = textAt(now);
    if (text != text_) {
        text_ = text;
        emit textChanged();
    }
    tickTimer_.start(msUntilNextMinute(now));
}
