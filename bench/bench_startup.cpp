// Start-up against the floor of the design, in full (bench/StartupComparison.h). LUMO_BENCH_SHORT=1: one
// round of each program in each mode (bench/BenchRun.h).
#include "BenchRun.h"
#include "StartupComparison.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    return BenchRun::exitCode(StartupComparison::run(BenchRun::count(20, 1)));
}
