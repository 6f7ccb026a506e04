// The two page engines side by side, in interleaved runs of lumo-debug as a user starts it (headless,
// the fixture application): start to the first page's first line, the bridge's round trip (mean of
// 1000 in sequence) and 5000 calls issued at once until the last answer. Budgets against QtWebEngine:
// start at most 1.3 times, round trip at most 2 times, the burst at most 60 ms.
// LUMO_BENCH_SHORT=1: one run of each, 100 calls and a burst of 500 (bench/BenchRun.h).
#include "../tests/support/TestApplication.h"
#include "BenchRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

struct Figures {
    double startMs = 0;
    double roundTripMs = 0;
    double burstMs = 0;
};

// One lumo-debug run until its page has reported; nothing when it did not within a minute.
std::optional<Figures> runOnce(const QString &engine, const QString &home, int calls, int burst) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    Figures figures;
    bool reported = false;
    QByteArray pending;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
        pending += process.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.contains("[page] bench page up") && figures.startMs == 0)
                figures.startMs = double(clock.nsecsElapsed()) / 1e6;
            if (const qsizetype at = line.indexOf("[page] bench {"); at >= 0) {
                const QJsonObject result = QJsonDocument::fromJson(line.mid(at + 13)).object();
                figures.roundTripMs = result.value(QStringLiteral("roundTrip")).toDouble();
                figures.burstMs = result.value(QStringLiteral("burstMs")).toDouble();
                reported = result.value(QStringLiteral("answered")).toInt() == burst;
                loop.quit();
            }
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE),
                  {"--engine", engine, "--app", TestApplication::fixtureAppDir(), "--home", home,
                   "--headless", "--start-page",
                   QStringLiteral("lumo://app/engines-bench.html?calls=%1&burst=%2").arg(calls).arg(burst)});
    loop.exec();
    process.terminate();
    process.waitForFinished(30000);
    if (!reported)
        return std::nullopt;
    return figures;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int runs = BenchRun::count(5, 1);
    const int calls = BenchRun::count(1000, 100);
    const int burst = BenchRun::count(5000, 500);
    const QStringList engines{QStringLiteral("qtwebengine"), QStringLiteral("chromium")};
    QTemporaryDir homes;
    std::vector<double> start[2], roundTrip[2], burstTime[2];
    // A first run of each warms the disk cache and makes the profiles; it is not counted.
    for (int run = -1; run < runs; ++run)
        for (int e = 0; e < 2; ++e) {
            const auto figures = runOnce(engines[e], homes.filePath(engines[e]), calls, burst);
            if (!figures) {
                BenchRun::missed(qPrintable(QStringLiteral("a %1 page that reports").arg(engines[e])));
                return BenchRun::exitCode();
            }
            if (run < 0)
                continue;
            start[e].push_back(figures->startMs);
            roundTrip[e].push_back(figures->roundTripMs);
            burstTime[e].push_back(figures->burstMs);
        }
    const double startRatio = median(start[1]) / median(start[0]);
    const double roundTripRatio = median(roundTrip[1]) / median(roundTrip[0]);
    std::printf("medians of %d interleaved runs     qtwebengine   chromium   ratio   budget\n", runs);
    std::printf("start to the page's first line, ms  %10.1f %10.1f %7.2f   <= 1.3\n", median(start[0]),
                median(start[1]), startRatio);
    std::printf("round trip, mean of %d, ms        %10.3f %10.3f %7.2f   <= 2\n", calls, median(roundTrip[0]),
                median(roundTrip[1]), roundTripRatio);
    std::printf("%d calls at once, ms               %10.1f %10.1f %7.2f   chromium <= 60\n", burst,
                median(burstTime[0]), median(burstTime[1]), median(burstTime[1]) / median(burstTime[0]));
    const bool within = startRatio <= 1.3 && roundTripRatio <= 2 && median(burstTime[1]) <= 60;
    return BenchRun::exitCode(within);
}
