/*
 * Takes the run's length from the environment at each call and keeps one count of misses for the
 * whole process.
 */
#include "BenchRun.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

bool BenchRun::isShort() {
    const QByteArray value = qgetenv("LUMO_BENCH_SHORT");
    return !value.isEmpty() && value != "0";
}

int BenchRun::count(int full, int brief) {
    return isShort() ? brief : full;
}

void BenchRun::missed(const char *what) {
    ++missed_;
    std::printf("MISSED: %s\n", what);
    // Flushed at once, so the line is not lost if the benchmark crashes later.
    std::fflush(stdout);
}

int BenchRun::exitCode(bool withinBudget) {
    if (missed_ > 0)
        return 2;
    return withinBudget || isShort() ? 0 : 1;
}
