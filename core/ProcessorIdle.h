#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class QObject;

// Work that may wait but should not take processor time from what is on the screen (the spare web
// view's renderer) runs once the machine's processors have time to spare: over one short period they
// were idle for at least one processor's worth. A machine that stays busy gets the work after the
// longest wait all the same.
class ProcessorIdle {
public:
    struct Times {
        quint64 idle = 0;
        quint64 total = 0;
        int processors = 0;
    };
    // Runs `work` once, in the context's thread, unless the context has gone by then.
    static void whenIdle(QObject *context, std::function<void()> work);
    // The processors' times from the text of /proc/stat (its first line sums those of its "cpuN" lines).
    static Times parse(const QByteArray &stat);
    // Whether between the two readings at least one processor's worth of time was idle.
    static bool spareProcessor(const Times &before, const Times &after);

    static constexpr int periodMs = 50;
    static constexpr int longestWaitMs = 1000;

private:
    static Times now();
    static void check(QObject *context, std::function<void()> work, Times before, int waitedMs);
};
