// The two page engines side by side, in interleaved runs of lumo-debug as a user starts it (headless,
// the fixture application): start to the first page's first line, the bridge's round trip (mean of
// 1000 in sequence) and 5000 calls issued at once until the last answer. Budgets against QtWebEngine:
// start at most 1.3 times, round trip at most 2 times, the burst at most 60 ms. Then the proportional
// set size of lumo-debug and every process under it (the engine's), 2 s after the page reported (the
// spare page for the next push made meanwhile by both engines), and 2 s after the page has pushed
// nine more: at most 120 MB and 100 MB above QtWebEngine's.
// LUMO_BENCH_SHORT=1: one run of each, 100 calls, a burst of 500 and 3 pages (bench/BenchRun.h).
#include "../tests/support/TestApplication.h"
#include "BenchRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

struct Figures {
    double startMs = 0;
    double roundTripMs = 0;
    double burstMs = 0;
    double pssMb = 0;
    double pagesPssMb = 0;
};

struct Counts {
    int calls = 0;
    int burst = 0;
    int pages = 0;
    int settleMs = 0;
};

qint64 parentOf(const QString &pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state ppid ...": the name may hold spaces, so read after its closing parenthesis.
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

double pssKbOf(const QString &pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// The process and all under it, in MB.
double treePssMb(qint64 root) {
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    QHash<qint64, qint64> parents;
    for (const QString &pid : pids)
        parents.insert(pid.toLongLong(), parentOf(pid));
    double kb = 0;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        qint64 ancestor = it.key();
        while (ancestor > 1 && ancestor != root)
            ancestor = parents.value(ancestor, -1);
        if (ancestor == root)
            kb += pssKbOf(QString::number(it.key()));
    }
    return kb / 1024;
}

// One lumo-debug run until its pages have reported; nothing when they did not within a minute.
std::optional<Figures> runOnce(const QString &engine, const QString &home, const Counts &counts) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    Figures figures;
    bool reported = false;
    bool pagesOpen = false;
    QByteArray pending;
    QElapsedTimer clock;
    const QByteArray lastPage = "[page] bench pages " + QByteArray::number(counts.pages);
    QEventLoop loop;
    // Until done() holds (checked at each line), the process ends or the time is up.
    const auto waitFor = [&](const std::function<bool()> &done, int timeoutMs) {
        QTimer timeUp;
        timeUp.setSingleShot(true);
        QObject::connect(&timeUp, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeUp.start(timeoutMs);
        while (!done() && timeUp.isActive() && process.state() != QProcess::NotRunning)
            loop.exec();
    };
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
                reported = result.value(QStringLiteral("answered")).toInt() == counts.burst;
            }
            if (line.endsWith(lastPage))
                pagesOpen = true;
        }
        loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    clock.start();
    process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE),
                  {"--engine", engine, "--app", TestApplication::fixtureAppDir(), "--home", home,
                   "--headless", "--start-page",
                   QStringLiteral("lumo://app/engines-bench.html?calls=%1&burst=%2&pages=%3&pushAfter=%4")
                       .arg(counts.calls)
                       .arg(counts.burst)
                       .arg(counts.pages)
                       .arg(counts.settleMs + 1000)});
    const auto never = [] { return false; };
    waitFor([&] { return reported; }, 60000);
    if (reported) {
        waitFor(never, counts.settleMs);
        figures.pssMb = treePssMb(process.processId());
        waitFor([&] { return pagesOpen; }, 60000);
    }
    if (pagesOpen) {
        waitFor(never, counts.settleMs);
        figures.pagesPssMb = treePssMb(process.processId());
    }
    process.terminate();
    process.waitForFinished(30000);
    if (!reported || !pagesOpen)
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
    const Counts counts{BenchRun::count(1000, 100), BenchRun::count(5000, 500), BenchRun::count(10, 3),
                        BenchRun::count(2000, 0)};
    const QStringList engines{QStringLiteral("qtwebengine"), QStringLiteral("chromium")};
    QTemporaryDir homes;
    std::vector<double> start[2], roundTrip[2], burstTime[2], pss[2], pagesPss[2];
    // A first run of each warms the disk cache and makes the profiles; it is not counted.
    for (int run = -1; run < runs; ++run)
        for (int e = 0; e < 2; ++e) {
            const auto figures = runOnce(engines[e], homes.filePath(engines[e]), counts);
            if (!figures) {
                BenchRun::missed(qPrintable(QStringLiteral("a %1 page that reports").arg(engines[e])));
                return BenchRun::exitCode();
            }
            if (run < 0)
                continue;
            start[e].push_back(figures->startMs);
            roundTrip[e].push_back(figures->roundTripMs);
            burstTime[e].push_back(figures->burstMs);
            pss[e].push_back(figures->pssMb);
            pagesPss[e].push_back(figures->pagesPssMb);
        }
    const double startRatio = median(start[1]) / median(start[0]);
    const double roundTripRatio = median(roundTrip[1]) / median(roundTrip[0]);
    std::printf("medians of %d interleaved runs     qtwebengine   chromium   ratio   budget\n", runs);
    std::printf("start to the page's first line, ms  %10.1f %10.1f %7.2f   <= 1.3\n", median(start[0]),
                median(start[1]), startRatio);
    std::printf("round trip, mean of %d, ms        %10.3f %10.3f %7.2f   <= 2\n", counts.calls,
                median(roundTrip[0]), median(roundTrip[1]), roundTripRatio);
    std::printf("%d calls at once, ms               %10.1f %10.1f %7.2f   chromium <= 60\n", counts.burst,
                median(burstTime[0]), median(burstTime[1]), median(burstTime[1]) / median(burstTime[0]));
    const double pssAbove = median(pss[1]) - median(pss[0]);
    const double pagesPssAbove = median(pagesPss[1]) - median(pagesPss[0]);
    std::printf("PSS, 1 page and the spare, MB     %10.0f %10.0f %+7.0f   <= +120\n", median(pss[0]),
                median(pss[1]), pssAbove);
    std::printf("PSS, %d pages and the spare, MB    %10.0f %10.0f %+7.0f   <= +100\n", counts.pages,
                median(pagesPss[0]), median(pagesPss[1]), pagesPssAbove);
    const bool within = startRatio <= 1.3 && roundTripRatio <= 2 && median(burstTime[1]) <= 60 &&
                        pssAbove <= 120 && pagesPssAbove <= 100;
    return BenchRun::exitCode(within);
}
