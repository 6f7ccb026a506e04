// Hashmap set, get and readAll through the bridge on maps of 10, 1,000 and 10,000 entries, beside
// the bare file work of the same set in C++; and readAsString / writeAsString of
// a 1 MB text. Medians of sequential calls timed in the page.
// Budgets on a 10,000-entry map: set within 10 ms median, readAll within 15 ms.
#include "bench/BenchRun.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/PropertyList.h"
#include "platform/storage/PropertyListCache.h"
#include "tests/support/PageHarness.h"
#include "tests/support/TestApplication.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double setBudgetMs = 10.0;
constexpr double readAllBudgetMs = 15.0;
constexpr int textBytes = 1024 * 1024;
const int textRounds = BenchRun::count(20, 3);

// An even count gives the mean of the two middle values: 1, 2, 3 and 10 give 2.5. The list is a
// copy, so the caller's order stays, and an empty one gives 0.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Even numbers become integers and odd ones text, so both kinds are read and written: mapOf(3)
// holds key0 = 0, key1 = "value number 1" and key2 = 2.
QVariantMap mapOf(int entries) {
    QVariantMap map;
    for (int i = 0; i < entries; ++i)
        map.insert(QStringLiteral("key%1").arg(i),
                   i % 2 ? QVariant(QStringLiteral("value number %1").arg(i)) : QVariant(qint64(i)));
    return map;
}

// The file work of one set alone, as the plugin does it: read the file (parsed again only when its
// bytes changed), change one entry, write it back atomically.
double bareReadModifyWrite(const QString &path, int rounds) {
    // One cache serves all the rounds; a new one in each round would have nothing to reuse from
    // the write before.
    PropertyListCache files;
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The result is used without a check, so the file must already be there; main writes it
        // before calling this.
        QVariantMap map = files.readFile(path)->toMap();
        // key0 is in every map that mapOf makes for one entry or more, so this replaces a value
        // and the map keeps its size, while the new number changes the file's content from round
        // to round.
        map.insert(QStringLiteral("key0"), qint64(i));
        files.writeFile(path, map);
        times << timer.nsecsElapsed() / 1e6;
    }
    return median(times);
}

// The JSON text of a readAll answer, written directly and through QJsonDocument (the way it was
// written before), alternating; medians in ms.
std::pair<double, double> answerTextTimes(const QVariantMap &map, int rounds) {
    QList<double> direct, document;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype directSize = JsonText::write(map)->size();
        direct << timer.nsecsElapsed() / 1e6;
        timer.restart();
        // A QJsonDocument holds an array or an object at the top, so the map is wrapped in an
        // array of one and the outer brackets are cut off again: [{"a":1}] becomes {"a":1}.
        const QByteArray wrapped =
            QJsonDocument(QJsonArray{QJsonValue::fromVariant(map)}).toJson(QJsonDocument::Compact);
        const qsizetype documentSize = QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)).size();
        document << timer.nsecsElapsed() / 1e6;
        // The sizes are compared after both times are taken, so a printed difference does not
        // count towards either.
        if (directSize != documentSize)
            std::printf("the two JSON texts differ in size: %lld / %lld\n", qlonglong(directSize),
                        qlonglong(documentSize));
    }
    return {median(direct), median(document)};
}

// The length of times is both the index of the next call and the test for the end: with a count of
// 3, argsOf gets 0, 1 and 2, and the fourth next() only logs. A failed call is timed as well and
// adds 1 to failures, so a row with failures still reaches its full length.
const char *pageScript = R"(
// Calls one action count times in a row, each after the last has answered; argsOf(i) gives the arguments.
window.timeCalls = function (service, action, argsOf, count) {
    window.times = [];
    window.failures = 0;
    const next = () => {
        if (times.length === count) return console.log('timed calls finished');
        const start = performance.now();
        const done = ok => () => { times.push(performance.now() - start); failures += !ok; next(); };
        lumo.exec(service, action, argsOf(times.length), done(true), done(false));
    };
    next();
};
)";

struct Timing {
    double medianMs = 0;
    int failures = 0;
};

// argsOf is JavaScript source that is pasted into the script. It must not hold a percent sign
// directly followed by a digit, because the later arg(count) would take that for a place to fill;
// "i % 10" with its space is left alone.
Timing timeCalls(PageHarness &harness, const QString &action, const QString &argsOf, int count,
                 const QString &service = QStringLiteral("Hashmap")) {
    LumoViewController *page = harness.currentPage();
    harness.run(page,
                QStringLiteral("timeCalls('%1', '%2', %3, %4)").arg(service, action, argsOf).arg(count));
    // After a timeout the function goes on with the times gathered so far, so the median may then
    // rest on fewer calls than asked for.
    if (!harness.waitFor(page, QStringLiteral("times.length === %1").arg(count), 600000))
        BenchRun::missed("a row of calls did not finish");
    QList<double> times;
    for (const QVariant &time : harness.run(page, QStringLiteral("times")).toList())
        times << time.toDouble();
    return {median(times), harness.run(page, QStringLiteral("failures")).toInt()};
}

} // namespace

int main(int argc, char **argv) {
    TestApplication::prepare();
    QGuiApplication app(argc, argv);
    TestApplication::setUp();
    PageHarness harness;
    // This has to run before the first timeCalls, which calls the function the script defines.
    harness.run(harness.currentPage(), QString::fromUtf8(pageScript));
    int failures = 0;

    // The bridge alone: a read of a map that has no file touches nothing but the disk's directory.
    timeCalls(harness, QStringLiteral("readAll"), QStringLiteral("i => ['no such map']"), 20);
    // The result of the 20 calls before this is dropped: they warm up the page and the bridge, so
    // that their first, slower calls stay out of the baseline.
    const Timing baseline = timeCalls(harness, QStringLiteral("readAll"),
                                      QStringLiteral("i => ['no such map']"), BenchRun::count(200, 20));
    std::printf("baseline: readAll of a map without a file, median %.3f ms\n", baseline.medianMs);
    std::printf(
        "hashmap, median per call through the bridge (bare: read, change and write the file in C++)\n");
    std::printf("  entries        set        get    readAll   bare r/m/w   set/baseline\n");
    double setOnLargest = 0, readAllOnLargest = 0;
    for (const int entries : {10, 1000, 10000}) {
        const QString name = QStringLiteral("bench%1").arg(entries);
        const QString path = ApplicationFolders::documentsDir() + QLatin1Char('/') + name;
        // The file is written straight from C++, so filling the map costs no calls through the
        // bridge.
        PropertyList::writeFile(path, mapOf(entries));
        const int rounds = BenchRun::count(entries >= 10000 ? 40 : 100, 5);
        const QString quotedName = QStringLiteral("\"%1\"").arg(name);
        // Ten calls whose times are dropped, so that the first access to the new file does not
        // fall into the set row.
        timeCalls(harness, QStringLiteral("get"), QStringLiteral("i => [%1, ['key1']]").arg(quotedName), 10);
        // 7919 has no common factor with 10, 1,000 or 10,000, so the keys jump about the map and
        // none repeats until all have been used: with 10,000 entries the calls change key0,
        // key7919, key5838 and so on. Each key exists already, so the map does not grow during the
        // row.
        const Timing set = timeCalls(
            harness, QStringLiteral("set"),
            QStringLiteral("i => [%1, 'key' + (i * 7919 % %2), 'changed ' + i]").arg(quotedName).arg(entries),
            rounds);
        const Timing get = timeCalls(
            harness, QStringLiteral("get"),
            QStringLiteral("i => [%1, ['key1', 'key' + (i % %2)]]").arg(quotedName).arg(entries), rounds);
        const Timing readAll = timeCalls(harness, QStringLiteral("readAll"),
                                         QStringLiteral("i => [%1]").arg(quotedName), rounds);
        // Runs after the three page rows because it changes the same file behind the plugin's
        // back; no later row reads this map.
        const double bare = bareReadModifyWrite(path, rounds);
        failures += set.failures + get.failures + readAll.failures;
        // Each turn overwrites these two, so the values judged at the end are those of the last
        // size in the list. The largest map must stay last.
        setOnLargest = set.medianMs;
        readAllOnLargest = readAll.medianMs;
        // The last column divides by the baseline, the cost of a call that finds no file: 10.0
        // means that a set takes ten times as long as such a call.
        std::printf("  %7d %8.3f ms %7.3f ms %7.3f ms %9.3f ms %10.1f\n", entries, set.medianMs, get.medianMs,
                    readAll.medianMs, bare, set.medianMs / baseline.medianMs);
    }

    const auto [direct, document] = answerTextTimes(mapOf(10000), BenchRun::count(20, 3));
    std::printf("JSON text of a 10,000-entry answer: %.3f ms direct, %.3f ms through QJsonDocument\n", direct,
                document);

    std::printf("text files of %d bytes, median of %d calls\n", textBytes, textRounds);
    const QString file = ApplicationFolders::tmpDir() + QStringLiteral("/bench.txt");
    // 13 characters in 17 UTF-8 bytes, cut to about a megabyte on disk.
    const int characters = textBytes * 13 / 17;
    // The text is built once and kept in the page, so making it is not part of the timed calls.
    // 1,048,576 * 13 / 17 gives 801,852 characters; 61,681 repeats make 801,853, and slice cuts
    // the last one off.
    harness.run(harness.currentPage(),
                QStringLiteral("window.bigText = 'Lumo text 中文 '.repeat(%1).slice(0, %2)")
                    .arg(characters / 13 + 1)
                    .arg(characters));
    // This row must come before the read row, which reads the file it leaves behind.
    const Timing write =
        timeCalls(harness, QStringLiteral("writeAsString"), QStringLiteral("i => ['%1', bigText]").arg(file),
                  textRounds, QStringLiteral("File"));
    const Timing read =
        timeCalls(harness, QStringLiteral("readAsString"), QStringLiteral("i => ['%1']").arg(file),
                  textRounds, QStringLiteral("File"));
    failures += write.failures + read.failures;
    std::printf("  file size %lld bytes\n", qlonglong(QFileInfo(file).size()));
    std::printf("  writeAsString %8.3f ms\n  readAsString  %8.3f ms\n", write.medianMs, read.medianMs);

    // Only the 10,000-entry medians are held against the budgets, but a single failed call in any
    // row added to failures also counts as over budget.
    const bool withinBudget =
        setOnLargest <= setBudgetMs && readAllOnLargest <= readAllBudgetMs && failures == 0;
    std::printf(
        "on 10,000 entries: set %.3f ms (budget %.0f ms), readAll %.3f ms (budget %.0f ms), %d failed "
        "calls: %s\n",
        setOnLargest, setBudgetMs, readAllOnLargest, readAllBudgetMs, failures,
        withinBudget ? "within budget" : "OVER BUDGET");
    if (failures > 0)
        BenchRun::missed("calls failed");
    return BenchRun::exitCode(withinBudget);
}
