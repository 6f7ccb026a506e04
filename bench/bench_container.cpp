// The container's speed and memory: bridge round trip against a bare web channel round trip (and the
// same command sent by the bare client, for the command's own share), in alternating blocks; a burst of
// calls after each round; push to loaded page; PSS at 1, 5 and 10 pages; start-up against the floor
// (StartupComparison).
// With the argument "push-pop": only 1000 push/pop cycles, and how much the PSS grew after the first
// 100. LUMO_BENCH_SHORT=1: small counts (bench/BenchRun.h).
#include "../tests/support/PageHarness.h"
#include "../tests/support/TestApplication.h"
#include "BenchRun.h"
#include "StartupComparison.h"
#include "core/CommandBatch.h"
#include "core/JsonReader.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// A figure in kB from a process's PSS rollup ("Pss", "Pss_Anon", ...).
qint64 rollupKb(qint64 pid, const char *field) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(file.readAll())).captured(1).toLongLong();
}

qint64 parentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// The engine's processes below this one, each with its kind: the ones started from this process are
// its zygotes; renderers are forked from them.
QList<QPair<qint64, QString>> engineProcesses() {
    const qint64 self = QCoreApplication::applicationPid();
    QList<QPair<qint64, QString>> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const qint64 pid = entry.toLongLong();
        if (pid <= 1 || pid == self)
            continue;
        for (qint64 up = parentOf(pid), depth = 0; up > 1 && depth < 5; up = parentOf(up), ++depth)
            if (up == self) {
                found.append({pid, depth == 0 ? QStringLiteral("zygote") : QStringLiteral("renderer")});
                break;
            }
    }
    return found;
}

// PSS of this process and every process below it (the web engine's zygotes and renderers), with
// where it lies: this process's heap and mapped files, and each kind of engine process.
struct TreePss {
    double totalMb = 0;
    double anonymousMb =
        0; // heaps and stacks alone: what other programs mapping the same libraries cannot change

    int processes = 0;
    QString breakdown;
};

TreePss processTreePss() {
    const qint64 self = QCoreApplication::applicationPid();
    TreePss tree;
    tree.processes = 1;
    const qint64 ownAnon = rollupKb(self, "Pss_Anon"), ownFile = rollupKb(self, "Pss_File");
    qint64 totalKb = rollupKb(self, "Pss");
    qint64 anonymousKb = ownAnon;
    QMap<QString, QPair<qint64, int>> kinds;
    for (const auto &[pid, kindName] : engineProcesses()) {
        const qint64 pss = rollupKb(pid, "Pss");
        anonymousKb += rollupKb(pid, "Pss_Anon");
        totalKb += pss;
        ++tree.processes;
        auto &kind = kinds[kindName];
        kind.first += pss;
        ++kind.second;
    }
    tree.totalMb = totalKb / 1024.0;
    tree.anonymousMb = anonymousKb / 1024.0;
    tree.breakdown = QStringLiteral("this process %1 (heap and other anonymous %2, files %3)")
                         .arg(rollupKb(self, "Pss") / 1024.0, 0, 'f', 1)
                         .arg(ownAnon / 1024.0, 0, 'f', 1)
                         .arg(ownFile / 1024.0, 0, 'f', 1);
    for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind)
        tree.breakdown += QStringLiteral(", %1 × %2: %3")
                              .arg(kind.value().second)
                              .arg(kind.key())
                              .arg(kind.value().first / 1024.0, 0, 'f', 1);
    return tree;
}

double processTreePssMb() {
    return processTreePss().totalMb;
}

// A burst's batch read on the native side, the quick reader against the toolkit's reader (both to
// the same list of values), and whole (read and made into commands), on the 5000 commands the page
// sends at once.
void batchReading() {
    QStringList commands;
    for (int i = 0; i < 5000; ++i)
        commands << QStringLiteral("[\"Test%1\",\"Test\",\"echo\",[%1]]").arg(i + 1);
    const QString batch = QLatin1Char('[') + commands.join(QLatin1Char(',')) + QLatin1Char(']');
    QList<double> quick, toolkit, whole;
    const int rounds = BenchRun::count(20, 3);
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QVariantList quickly = JsonReader::read(batch).value_or(QVariant()).toList();
        quick << timer.nsecsElapsed() / 1e6;
        timer.restart();
        const QVariantList elements = QJsonDocument::fromJson(batch.toUtf8()).array().toVariantList();
        toolkit << timer.nsecsElapsed() / 1e6;
        timer.restart();
        const std::vector<PluginCommand> parsed = CommandBatch::parse(batch);
        whole << timer.nsecsElapsed() / 1e6;
        if (quickly != elements || parsed.size() != 5000)
            BenchRun::missed("batch reading: the readers disagree, or not 5000 commands");
    }
    std::printf("reading a batch of 5000 commands (%lld characters, median of %d, ms): %.2f, through "
                "QJsonDocument %.2f; read and made into commands %.2f\n",
                qlonglong(batch.size()), rounds, median(quick), median(toolkit), median(whole));
}

void bridgeTimings() {
    PageHarness harness(QStringLiteral("bench.html"));
    LumoViewController *page = harness.currentPage();
    std::printf("page visibility: %s\n",
                qPrintable(harness.run(page, QStringLiteral("document.visibilityState")).toString()));
    const int calls = BenchRun::count(2000, 200), rounds = BenchRun::count(5, 1);
    harness.run(page, QStringLiteral("runBench(%1, 5000, %2)").arg(calls).arg(rounds));
    if (!harness.waitFor(page, QStringLiteral("window.results !== null"), 120000))
        BenchRun::missed("the page's round trips did not finish");
    const QVariantMap results = harness.run(page, QStringLiteral("window.results")).toMap();
    const double bridge = results.value("bridge").toDouble(), bare = results.value("bare").toDouble();
    std::printf("bridge round trip (mean of %d in sequence, median of %d runs, ms): %.3f\n", calls, rounds,
                bridge);
    std::printf("bare web channel round trip (the same way, ms):                     %.3f\n", bare);
    std::printf("ratio bridge / bare (median of the rounds' ratios): %.2f (budget 1.10)\n",
                results.value(QStringLiteral("ratio")).toDouble());
    QStringList ratios;
    for (const QVariant &ratio : results.value(QStringLiteral("ratios")).toList())
        ratios << QString::number(ratio.toDouble(), 'f', 2);
    std::printf("ratio of each round, bridge then bare: %s\n", qPrintable(ratios.join(QLatin1Char(' '))));
    std::printf("ratio carried / bare, the same command sent by the bare client (median): %.2f\n",
                results.value(QStringLiteral("carriedRatio")).toDouble());
    std::printf("burst of 5000 calls, all answered (median of %d, ms): %.1f (budget 30)\n", rounds,
                results.value("burst").toDouble());
}

// Processor time of every thread of this process and of its descendants, by process kind and thread
// name, in ns (from /proc/PID/task/TID/schedstat).
QMap<QString, qint64> threadTimes() {
    QMap<QString, qint64> times;
    QList<QPair<qint64, QString>> processes = engineProcesses();
    processes.prepend({QCoreApplication::applicationPid(), QStringLiteral("container")});
    for (const auto &[pid, kind] : processes) {
        const QString task = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString &tid : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(task + QLatin1Char('/') + tid + QStringLiteral("/comm"));
            QFile stat(task + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
            if (!name.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
                continue;
            const QString thread = QString::fromUtf8(name.readAll().trimmed());
            times[kind + QLatin1Char(' ') + (tid.toLongLong() == pid ? QStringLiteral("main") : thread)] +=
                stat.readAll().split(' ').value(0).toLongLong();
        }
    }
    return times;
}

// Where a call's time goes: processor time per call in each process and thread, bridge and bare calls
// in alternating rounds.
void processorTimePerCall() {
    PageHarness harness(QStringLiteral("bench.html"));
    LumoViewController *page = harness.currentPage();
    const int calls = BenchRun::count(4000, 200), rounds = BenchRun::count(5, 1);
    const QStringList kinds{QStringLiteral("bridge"), QStringLiteral("bare")};
    QMap<QString, QMap<QString, double>> perCall;
    for (int round = 0; round < rounds; ++round)
        for (const QString &kind : kinds) {
            const QMap<QString, qint64> before = threadTimes();
            harness.run(page, QStringLiteral("runPhase('%1', %2)").arg(kind).arg(calls));
            if (!harness.waitFor(page, QStringLiteral("window.phaseDone === true"), 120000))
                BenchRun::missed("the page's calls did not finish");
            const QMap<QString, qint64> after = threadTimes();
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                perCall[it.key()][kind] += (it.value() - before.value(it.key())) / 1000.0 / calls / rounds;
        }
    std::printf("processor time per call by process and thread, bridge / bare (µs, %d calls of each):\n",
                calls * rounds);
    for (auto it = perCall.cbegin(); it != perCall.cend(); ++it)
        if (it.value().value(kinds[0]) >= 0.5 || it.value().value(kinds[1]) >= 0.5)
            std::printf("  %-32s %6.1f / %6.1f\n", qPrintable(it.key()), it.value().value(kinds[0]),
                        it.value().value(kinds[1]));
}

// Pushes second.html and waits until it has loaded: the page, held by the stack; none when it did not
// load.
std::weak_ptr<LumoViewController> pushSecondPage(PageHarness &harness) {
    auto page = LumoViewController::create();
    page->setStartPage(QStringLiteral("second.html"));
    auto record = std::make_shared<PageInfo>();
    record->url = page->startPage();
    record->vc = page;
    harness.core()->push(record);
    QSignalSpy loaded(page->webView(), &WebView::loadFinished);
    if (loaded.isEmpty() && !loaded.wait(10000))
        return {};
    return page;
}

// A pushed page, waited for until loaded; its time in ms.
double pushed(PageHarness &harness) {
    QElapsedTimer timer;
    timer.start();
    if (pushSecondPage(harness).expired())
        BenchRun::missed("a pushed page did not load");
    return timer.nsecsElapsed() / 1e6;
}

// Pushes a moment apart, as a user taps (the spare web view has started by then), and PSS as pages
// pile up; then pushes back to back, each of which waits for a renderer to start.
void pushTimingsAndMemory() {
    PageHarness harness;
    const TreePss first = processTreePss();
    std::printf("PSS with 1 page (MB): %.1f, %d processes\n  of which (MB): %s\n", first.totalMb,
                first.processes, qPrintable(first.breakdown));
    QList<double> pushes;
    const int count = BenchRun::count(9, 4);
    for (int i = 0; i < count; ++i) {
        QTest::qWait(500);
        pushes << pushed(harness);
        if (harness.core()->pageStack().size() == 5 && count + 1 > 5)
            std::printf("PSS with 5 pages (MB): %.1f\n", (QTest::qWait(500), processTreePssMb()));
    }
    QTest::qWait(500);
    const TreePss justPushed = processTreePss();
    std::printf("PSS with %d pages, 0.5 s after the last push (MB): %.1f\n", count + 1, justPushed.totalMb);
    // The renderers give back part of what their start took within seconds (about 4 MB at 10 pages,
    // flat after 10 s): the settled figure is what the pages keep.
    const int settleMs = BenchRun::count(10000, 1000);
    QTest::qWait(settleMs);
    const TreePss tree = processTreePss();
    std::printf("PSS with %d pages, settled (%d s later, MB): %.1f (budget 240), %d processes\n", count + 1,
                settleMs / 1000, tree.totalMb, tree.processes);
    std::printf("  of which (MB): %s\n", qPrintable(tree.breakdown));
    std::printf("push to new page loaded, 0.5 s apart (median of %d, ms): %.1f (budget 40)\n", count,
                median(pushes));
    QList<double> backToBack;
    for (int i = 0; i < BenchRun::count(5, 2); ++i)
        backToBack << pushed(harness);
    std::printf("push to new page loaded, back to back (median of %lld, ms): %.1f\n",
                qlonglong(backToBack.size()), median(backToBack));
}

// One push of a new page, waited for until loaded, and its pop, waited for until the page is gone.
bool pushAndPop(PageHarness &harness) {
    const std::weak_ptr<LumoViewController> gone = pushSecondPage(harness);
    if (gone.expired())
        return false;
    harness.core()->pop(std::nullopt);
    QElapsedTimer timer;
    timer.start();
    while ((!gone.expired() || harness.core()->pageStack().size() != 1) && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return gone.expired();
}

void pushPopCycles() {
    PageHarness harness;
    const int cycles = BenchRun::count(1000, 10);
    const int settled = BenchRun::count(100, 5);
    TreePss afterSettled;
    int failed = 0;
    QElapsedTimer timer;
    timer.start();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        failed += pushAndPop(harness) ? 0 : 1;
        if (cycle == settled)
            afterSettled = (QTest::qWait(1000), processTreePss());
        if (cycle % settled == 0)
            std::printf("after %d cycles (MB): %s\n", cycle, qPrintable(processTreePss().breakdown));
        std::fflush(stdout);
    }
    QTest::qWait(1000);
    const TreePss end = processTreePss();
    std::printf("push/pop cycles: %d in %.0f s, %d not loaded or not released\n", cycles,
                timer.elapsed() / 1000.0, failed);
    if (failed > 0)
        BenchRun::missed("pages not loaded or not released");
    std::printf("PSS after %d cycles (MB): %.1f; after %d: %.1f; growth %.1f (budget 5), %d processes\n",
                settled, afterSettled.totalMb, cycles, end.totalMb, end.totalMb - afterSettled.totalMb,
                end.processes);
    // Shared library pages count less while other programs map the same libraries, more once they end.
    std::printf("anonymous memory of all processes (MB): %.1f after %d, %.1f after %d; growth %.1f\n",
                afterSettled.anonymousMb, settled, end.anonymousMb, cycles,
                end.anonymousMb - afterSettled.anonymousMb);
}

} // namespace

int main(int argc, char **argv) {
    TestApplication::prepare();
    QGuiApplication app(argc, argv);
    TestApplication::setUp();
    if (QCoreApplication::arguments().contains(QStringLiteral("push-pop"))) {
        pushPopCycles();
        return BenchRun::exitCode();
    }
    // "bridge" or "pages": only the round trips, or only the pushes and memory, to compare settings.
    const bool bridgeOnly = QCoreApplication::arguments().contains(QStringLiteral("bridge"));
    const bool pagesOnly = QCoreApplication::arguments().contains(QStringLiteral("pages"));
    if (!pagesOnly)
        bridgeTimings();
    if (!pagesOnly)
        processorTimePerCall();
    if (!pagesOnly && !bridgeOnly)
        batchReading();
    if (!bridgeOnly)
        pushTimingsAndMemory();
    if (bridgeOnly || pagesOnly)
        return BenchRun::exitCode();
    // Start-up as a ratio to the bare engine program's, offscreen and in a window.
    StartupComparison::run(BenchRun::count(5, 1));
    return BenchRun::exitCode();
}
