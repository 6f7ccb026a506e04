/*
 * Starts two programs in turn on the same page, times each from its launch to marker lines in its
 * output, and compares their medians with fixed budgets. The run prepares one environment for
 * both, then measures offscreen and, where there is a display, in a window. Each start yields one
 * sample, samples gather in a series per program, and the printed rows narrow a shared verdict
 * that can only turn from true to false. A start that fails ends its mode at once and is reported
 * as a missed measure, apart from the budgets.
 */
#include "StartupComparison.h"

#include "BenchRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Highest allowed ratio to the floor's median: with a floor of 400 ms, a start of up to 412 ms is
// within 1.03.
constexpr double startBudget = 1.03;
constexpr double memoryBudget = 1.02;
constexpr int startTimeoutMs = 30000;

// Searched for as plain bytes in the output of both programs, so the wording has to match what
// they print exactly.
const QByteArray scriptLine = "start-up page: script runs";
const QByteArray answerLine = "start-up page: call answered";
const QByteArray loadedLine = "start-up page: loaded";

// Takes its own copy to sort. An even count gives the upper of the two middle values, not their
// mean: of four values, the third smallest. An empty list gives 0.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Gives 0 when the file can't be read, for instance because the process has just ended, and also
// when no line matches, since an empty capture converts to 0.
qint64 pssKb(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Multiline matching lets ^ match at the start of every line; the Pss line is not the first in
    // the file.
    static const QRegularExpression line(QStringLiteral("^Pss:\\s+(\\d+) kB"),
                                         QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(file.readAll())).captured(1).toLongLong();
}

// The process and everything below it, from the kernel's lists of each thread's children.
qint64 treePssKb(qint64 root) {
    qint64 total = pssKb(root);
    const QString tasks = QStringLiteral("/proc/%1/task").arg(root);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks + QLatin1Char('/') + tid + QStringLiteral("/children"));
        // The ids are separated by blanks, so a trailing blank leaves an empty piece; it converts
        // to 0 and is skipped.
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray &child : children.readAll().split(' '))
                if (child.toLongLong() > 0)
                    total += treePssKb(child.toLongLong());
    }
    return total;
}

// One start's sample. A time of 0 means that its marker has not been seen yet, which startOnce
// relies on to keep the first sighting.
struct Start {
    double scriptMs = 0;
    double answeredMs = 0;
    double pssMb = 0;
};

struct Program {
    QString name;
    QString path;
    QStringList windowArguments;
    QStringList offscreenArguments;
};

// One start, until the page has loaded; the process is ended after it.
std::optional<Start> startOnce(const Program &program, bool offscreen,
                               const QProcessEnvironment &environment) {
    QProcess process;
    QProcessEnvironment own = environment;
    // Set in this start's copy only, so the window mode that uses the same environment later is
    // not affected.
    if (offscreen)
        own.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(own);
    // Markers are found whether the program writes them to standard output or to standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    Start start;
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    process.start(program.path, offscreen ? program.offscreenArguments : program.windowArguments);
    bool loaded = false;
    while (!loaded && timer.elapsed() < startTimeoutMs && process.state() != QProcess::NotRunning) {
        // Returns as soon as output arrives, so the 100 ms doesn't coarsen the times; it only
        // bounds how long the loop goes without checking the deadline and whether the process
        // still runs.
        if (!process.waitForReadyRead(100))
            continue;
        // Output is gathered, not searched piece by piece, because a marker can be split between
        // two reads. Markers that arrive in the same read get the same time.
        output += process.readAll();
        const double now = timer.nsecsElapsed() / 1e6;
        if (start.scriptMs == 0 && output.contains(scriptLine))
            start.scriptMs = now;
        if (start.answeredMs == 0 && output.contains(answerLine))
            start.answeredMs = now;
        // The page may finish loading before or after its call is answered, so the wait goes on
        // until both have been seen.
        loaded = output.contains(loadedLine) && start.answeredMs > 0;
    }
    // Memory has to be read before the process is ended, as its entries under /proc go with it.
    if (loaded)
        start.pssMb = treePssKb(process.processId()) / 1024.0;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    // The program's whole output goes to standard error, to show how far the start got.
    if (!loaded) {
        std::fprintf(stderr, "%s\n", output.constData());
        return std::nullopt;
    }
    return start;
}

// Each round adds one sample to both programs' series, so equal indexes come from the same round;
// printRow pairs them on that basis.
struct Series {
    QList<double> script, answered, pss;
    void add(const Start &start) {
        script << start.scriptMs;
        answered << start.answeredMs;
        pss << start.pssMb;
    }
};

// The ratio of the two medians decides the budget; the median of the per-round ratios is printed
// beside it for comparison only. Medians of 500 and 510 ms give 1.020, which is within 1.03.
void printRow(const char *what, const QList<double> &floor, const QList<double> &lumo, const char *unit,
              double budget, bool *within) {
    QList<double> ratios;
    for (qsizetype i = 0; i < std::min(floor.size(), lumo.size()); ++i)
        ratios << lumo.at(i) / floor.at(i);
    const double ratio = median(lumo) / median(floor);
    std::printf("  %-34s %8.1f %8.1f %s   %.3f (pairs %.3f)   budget %.2f%s\n", what, median(floor),
                median(lumo), unit, ratio, median(ratios), budget, ratio <= budget ? "" : "  OVER BUDGET");
    *within = *within && ratio <= budget;
}

// Interleaved starts in one mode: a warm-up pair first, then the two programs in turn, the one to go
// first changing every round.
bool measure(const Program &floor, const Program &lumo, bool offscreen,
             const QProcessEnvironment &environment, int rounds) {
    Series floorSeries, lumoSeries;
    // Round -1 is the warm-up: both programs start, but their samples are dropped.
    for (int round = -1; round < rounds; ++round) {
        // Rounds -1 and 1 start lumo first, as -1 % 2 is -1 in C++, and rounds 0 and 2 start the
        // floor first, so neither program always has the place after the other.
        const bool floorFirst = round % 2 == 0;
        for (const Program *program : floorFirst ? QList{&floor, &lumo} : QList{&lumo, &floor}) {
            const std::optional<Start> start = startOnce(*program, offscreen, environment);
            if (!start) {
                BenchRun::missed(qPrintable(program->name + QStringLiteral(" did not load its page")));
                return false;
            }
            if (round >= 0)
                (program == &floor ? floorSeries : lumoSeries).add(*start);
        }
    }
    std::printf("%s, medians of %d interleaved starts each:   floor     lumo        ratio\n",
                offscreen ? "offscreen" : "in a window", rounds);
    bool within = true;
    printRow("process start to the page's script", floorSeries.script, lumoSeries.script, "ms", startBudget,
             &within);
    printRow("process start to the answered call", floorSeries.answered, lumoSeries.answered, "ms",
             startBudget, &within);
    printRow("PSS when the page has loaded", floorSeries.pss, lumoSeries.pss, "MB", memoryBudget, &within);
    std::fflush(stdout);
    return within;
}

// Xvfb on a display number it chooses itself; the number, once it listens.
std::optional<QString> startDisplay(QProcess &server) {
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    QByteArray number;
    // Xvfb writes the number and a line end to descriptor 1, its standard output, once it is
    // ready. "99" and a line end become ":99". Each wait is limited to 10 seconds, and no number
    // at all means that it failed.
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    if (number.trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

// The first field, the average over one minute, or 0 if unreadable. It is printed before and after
// the run to show how busy the machine was.
double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

} // namespace

bool StartupComparison::run(int rounds) {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString appDir = QStringLiteral(LUMO_BENCH_DIR "/startup-app");
    QTemporaryDir home, runtime;
    // The runtime directory has to be accessible to its owner alone, as the XDG rules demand.
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const Program floor{QStringLiteral("the floor program"),
                        dir + QStringLiteral("/lumo_floor"),
                        {appDir + QStringLiteral("/www/index.html")},
                        {appDir + QStringLiteral("/www/index.html")}};
    // The program quits by itself after the same 30 seconds that startOnce waits at most.
    const QStringList lumoArguments{QStringLiteral("--app"),        appDir,
                                    QStringLiteral("--home"),       home.path(),
                                    QStringLiteral("--quit-after"), QString::number(startTimeoutMs / 1000)};
    const Program lumo{QStringLiteral("lumo-debug"), dir + QStringLiteral("/../app/lumo-debug"),
                       lumoArguments, lumoArguments + QStringList{QStringLiteral("--headless")}};

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings from the caller's shell would otherwise choose the platform or change the engine's
    // flags, and the figures would depend on who runs this.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess display;
    // An existing display is used as it is. If Xvfb fails, DISPLAY stays empty, the window mode is
    // skipped below and the miss is recorded.
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        const std::optional<QString> number = startDisplay(display);
        if (!number)
            BenchRun::missed("no display: Xvfb did not start");
        else
            environment.insert(QStringLiteral("DISPLAY"), *number);
    }
    std::printf("load average at the start: %.2f\n", loadAverage());
    bool within = measure(floor, lumo, true, environment, rounds);
    // The call stands before && so that the window mode is measured even when the offscreen one
    // was over budget.
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty())
        within = measure(floor, lumo, false, environment, rounds) && within;
    std::printf("load average at the end: %.2f\n", loadAverage());
    display.terminate();
    display.waitForFinished();
    return within;
}
