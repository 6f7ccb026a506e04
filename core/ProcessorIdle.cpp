#include "core/ProcessorIdle.h"

#include <QFile>
#include <QTimer>

#include <cctype>
#include <utility>

void ProcessorIdle::whenIdle(QObject *context, std::function<void()> work) {
    check(context, std::move(work), now(), 0);
}

// One reading per period, and none once the work has run: nothing keeps waking the process.
void ProcessorIdle::check(QObject *context, std::function<void()> work, Times before, int waitedMs) {
    QTimer::singleShot(periodMs, context, [context, work = std::move(work), before, waitedMs]() mutable {
        const Times after = now();
        const int waited = waitedMs + periodMs;
        if (waited >= longestWaitMs || spareProcessor(before, after))
            work();
        else
            check(context, std::move(work), after, waited);
    });
}

ProcessorIdle::Times ProcessorIdle::now() {
    QFile stat(QStringLiteral("/proc/stat"));
    return stat.open(QIODevice::ReadOnly) ? parse(stat.readAll()) : Times{};
}

// "cpu  user nice system idle iowait irq softirq steal ...", in clock ticks; waiting for the disk is idle.
ProcessorIdle::Times ProcessorIdle::parse(const QByteArray &stat) {
    const QByteArray line = stat.left(stat.indexOf('\n'));
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 6 || fields.first() != "cpu")
        return {};
    Times times;
    for (qsizetype at = stat.indexOf("\ncpu"); at >= 0; at = stat.indexOf("\ncpu", at + 1))
        times.processors += at + 4 < stat.size() && std::isdigit(static_cast<unsigned char>(stat.at(at + 4)));
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
        const quint64 ticks = fields.at(i).toULongLong();
        times.total += ticks;
        if (i == 4 || i == 5)
            times.idle += ticks;
    }
    return times;
}

bool ProcessorIdle::spareProcessor(const Times &before, const Times &after) {
    if (after.total <= before.total || after.idle < before.idle || after.processors < 1)
        return false;
    // The total counts every processor: one processor's share of the period is total / processors.
    return (after.idle - before.idle) * quint64(after.processors) >= after.total - before.total;
}
