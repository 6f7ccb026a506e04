// The cost of --trace: the bridge round trip with the trace off and on, in alternating rounds in
// one page, against a bare web channel round trip measured last in the same page.
#include "../tests/support/PageHarness.h"
#include "../tests/support/TestApplication.h"
#include "BenchRun.h"
#include "core/CommandTrace.h"
#include "core/LumoViewController.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int callsPerRound = BenchRun::count(500, 100);
const int rounds = BenchRun::count(21, 3);

// Each call is awaited before the next is sent, so the result is a mean round trip and not a
// throughput. Success and failure both resolve the promise, so a refused call cannot stall the
// round. In bare mode the channel is set up before the clock starts, and the batch sent is an
// empty array, which crosses the channel without running a command.
const QString benchScript = QStringLiteral(R"(
  window.roundResult = null;
  window.sequentialRound = async function (count, bare) {
    let call = i => new Promise(resolve => lumo.exec('Test', 'echo', [i], resolve, resolve));
    if (bare) {
      // A second client takes over the transport: the bridge is not used after this.
      const endpoint = await new Promise(resolve =>
          new QWebChannel(qt.webChannelTransport, channel => resolve(channel.objects.lumoEndpoint)));
      call = () => new Promise(resolve => endpoint.exec('[]', resolve));
    }
    const start = performance.now();
    for (let i = 0; i < count; ++i)
      await call(i);
    window.roundResult = (performance.now() - start) / count;
  };
)");

// An odd number of rounds, such as 21, has a true middle at index 10; an even number gives the
// upper of the two middle values.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The mean round trip of one round, in ms.
double round(PageHarness &harness, LumoViewController *page, bool bare = false) {
    // roundResult is cleared first, or the wait below could end at once on the previous round's
    // number. The closing "true" makes the script's value a plain one instead of the promise.
    harness.run(page, QStringLiteral("window.roundResult = null; sequentialRound(%1, %2); true")
                          .arg(callsPerRound)
                          .arg(bare ? "true" : "false"));
    if (!harness.waitFor(page, QStringLiteral("window.roundResult !== null"), 120000))
        BenchRun::missed("a round of calls did not finish");
    return harness.run(page, QStringLiteral("window.roundResult")).toDouble();
}

// The trace's own work per command (the call and its answer written), timed in C++ without a page.
double hookMicros(const QString &tracePath) {
    constexpr int commands = 20000;
    CommandTrace::start(tracePath);
    const PluginCommand command{
        QString(), QStringLiteral("Test"), QStringLiteral("echo"), {QStringLiteral("hello")}};
    const PluginResult result = PluginResult::withStatus(PluginResult::OK, QStringLiteral("hello"));
    const QString message = result.encodedMessage();
    const QString page = QStringLiteral("file:///app/www/index.html");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < commands; ++i) {
        // The copy and the new id are inside the timed loop and so count towards the figure. Each
        // command gets its own id, shared by its call and its answer.
        PluginCommand numbered = command;
        numbered.callbackId = QStringLiteral("Test%1").arg(i);
        CommandTrace::active()->called(&timer, page, numbered);
        CommandTrace::active()->answered(&timer, numbered.callbackId, result, message);
    }
    // The time is read before stop(), so ending the trace is left out. 60,000,000 ns over 20,000
    // commands would be 3 microseconds each.
    const double micros = timer.nsecsElapsed() / 1000.0 / commands;
    CommandTrace::stop();
    return micros;
}

} // namespace

int main(int argc, char **argv) {
    TestApplication::prepare();
    QGuiApplication app(argc, argv);
    TestApplication::setUp();
    QTemporaryDir dir;
    const QString tracePath = dir.filePath(QStringLiteral("trace.json"));
    PageHarness harness(QStringLiteral("bench.html"));
    LumoViewController *page = harness.currentPage();
    harness.run(page, benchScript);
    round(harness, page); // warm-up
    QList<double> off, on;
    // Taking turns spreads any drift of the machine or the page over both lists. Starting and
    // stopping the trace lie outside the times, which the page takes itself.
    for (int r = 0; r < rounds; ++r) {
        off << round(harness, page);
        CommandTrace::start(tracePath);
        on << round(harness, page);
        CommandTrace::stop();
    }
    // Must be read before hookMicros, which writes its own trace to the same path.
    const qint64 lastRoundBytes = QFileInfo(tracePath).size();
    // Has to follow all the bridge rounds, as the bridge no longer works in this page afterwards.
    const double bare = round(harness, page, true);
    const double hook = hookMicros(tracePath);
    std::printf("bridge round trip, trace off (median of %d rounds of %d, ms): %.4f\n", rounds, callsPerRound,
                median(off));
    std::printf("bridge round trip, trace on  (median of %d rounds of %d, ms): %.4f\n", rounds, callsPerRound,
                median(on));
    std::printf("ratio on / off: %.3f (budget 1.10)\n", median(on) / median(off));
    std::printf("bare web channel round trip (ms): %.4f; ratio off / bare: %.3f\n", bare, median(off) / bare);
    // hook is in microseconds and the round trip in milliseconds, so hook / 1000 * 100 shortens to
    // hook / 10: 3 us against 0.2 ms is 1.5 %.
    std::printf(
        "trace work per command, C++ alone (mean of 20000, us): %.2f = %.1f %% of the off round trip\n", hook,
        hook / 10 / median(off));
    std::printf("trace file of the last round: %lld bytes for %d commands\n", lastRoundBytes, callsPerRound);
    return BenchRun::exitCode();
}
