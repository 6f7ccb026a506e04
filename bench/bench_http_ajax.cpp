// ajax through the bridge against a bare QNetworkAccessManager GET, in one run against the same
// local server: the median of sequential requests, and 500 requests in flight at once.
// Budget: ajax at most 1.5 times the bare median; no result lost at 500 in flight.
#include "bench/BenchRun.h"
#include "bench/HttpTiming.h"
#include "core/LumoViewController.h"
#include "tests/support/PageHarness.h"
#include "tests/support/TestApplication.h"
#include "tests/support/net/RawHttpServer.h"

#include "core/WebView.h"
#include "platform/http/HttpClient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Times the same small GET along several paths from one process: a bare network manager,
// HttpClient alone, ajax through the bridge and the page's own fetch. The native paths are timed
// with a C++ timer, while the page paths run injected script that times itself and leaves its
// results in window globals, which C++ polls for and then reads back. A warm-up comes first, then
// the sequential rounds that give the budget ratio, then the two bursts, and last a second
// sequential table with a delayed server. Only the ratio of the first table is held to the budget.
constexpr int answerDelayMs = 5;
const int sequential = BenchRun::count(300, 30);
const int burst = BenchRun::count(500, 50);
constexpr double budget = 1.5;

// Takes the list by value, so sorting leaves the caller's order alone. An even count averages the
// two middle values: of four sorted values, those at index 1 and 2. An empty list gives 0.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// The server answers from its own thread, so it does not queue behind the page or the client.
class ServerThread {
public:
    // The blocking call runs listen() on the server's own thread and returns only when it is done,
    // so listening_ is settled before the constructor ends. Blocking calls like this one must come
    // from another thread, because a thread waiting on itself would deadlock.
    ServerThread() {
        server_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &server_, [this] { listening_ = server_.listen(); }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        // Closing has to come before quit(): the blocking call needs the thread's event loop still
        // running to pick it up.
        QMetaObject::invokeMethod(
            &server_, [this] { server_.close(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        // A QThread must not be destroyed while it runs, so the destructor waits for it to end
        // before the members go.
        thread_.wait();
    }
    bool listening() const { return listening_; }
    QString url(const QString &path) const { return server_.url(path); }
    void setAnswerDelay(int milliseconds) {
        QMetaObject::invokeMethod(
            &server_, [&] { server_.setAnswerDelay(milliseconds); }, Qt::BlockingQueuedConnection);
    }
    // The list is read on the server's thread, so the count cannot race with a request being
    // recorded. The reference to the local is sound because the call blocks until the lambda has
    // run.
    qsizetype requestCount() {
        qsizetype count = 0;
        QMetaObject::invokeMethod(
            &server_, [&] { count = server_.requests().size(); }, Qt::BlockingQueuedConnection);
        return count;
    }

private:
    // Declared before the server, so it is destroyed after it.
    QThread thread_;
    RawHttpServer server_;
    bool listening_ = false;
};

// One request at a time: each starts only after the last reply has finished and its body has been
// read. A reply that ends in an error also emits finished, so it adds a time like the others.
QList<double> bareSequential(QNetworkAccessManager &manager, const QString &url, int count) {
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->readAll();
        // Taken after readAll(), so the body is part of the measured time. Nanoseconds over 1e6
        // give milliseconds with their fraction.
        times << timer.nsecsElapsed() / 1e6;
        reply->deleteLater();
    }
    return times;
}

QList<double> clientSequential(const QString &url, int count) {
    // Each call makes its own client, so a round does not reuse the client of the round before,
    // whereas the bare manager is passed in and lives through the whole run.
    HttpClient client;
    return timeSequentialGets(client, url, count);
}

// Milliseconds until all finished, and how many finished with status 200.
std::pair<double, int> bareBurst(QNetworkAccessManager &manager, const QString &url, int count) {
    // These locals are captured by reference in the handlers. That holds because the function does
    // not leave the loop until the last reply has been counted, and it needs a count above zero,
    // since only a finished reply ends the loop.
    int ok = 0;
    int finished = 0;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &ok, &finished, &loop, count] {
            // The comparison adds 1 or 0. A request that failed without an HTTP answer has no
            // status attribute, which converts to 0 and so is not counted as ok, though it still
            // counts as finished.
            ok += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
            if (++finished == count)
                loop.quit();
            reply->deleteLater();
        });
    }
    loop.exec();
    return {timer.nsecsElapsed() / 1e6, ok};
}

// Waits in a real event loop, so that the main thread serves the bridge at full speed meanwhile;
// the page is asked every few milliseconds whether the condition holds.
bool waitInEventLoop(LumoViewController *page, const QString &condition, int timeoutMs) {
    // Shared state that callbacks reach through weak pointers. An answer from the page may arrive
    // after a timeout has ended the wait; lock() then fails and the callback touches nothing.
    struct State {
        QEventLoop loop;
        bool met = false;
        bool asking = false;
    };
    auto state = std::make_shared<State>();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [page, condition, weak = std::weak_ptr<State>(state)] {
        const auto current = weak.lock();
        // At most one question is outstanding. If the page takes 50 ms to answer, the ticks in
        // between are skipped instead of piling up more scripts on it.
        if (!current || current->asking)
            return;
        current->asking = true;
        // The double negation turns any script value into a plain boolean before it crosses to
        // C++.
        page->webView()->evaluateScript(QStringLiteral("!!(%1)").arg(condition),
                                        [weak](const QVariant &value) {
                                            if (const auto answered = weak.lock()) {
                                                answered->asking = false;
                                                if (value.toBool()) {
                                                    answered->met = true;
                                                    answered->loop.quit();
                                                }
                                            }
                                        });
    });
    // The loop is the timer's context object, so when the condition is met early and the state is
    // freed, the pending timeout goes with it. On timeout met is still false, which is what the
    // caller sees.
    QTimer::singleShot(timeoutMs, &state->loop, &QEventLoop::quit);
    poll.start();
    state->loop.exec();
    return state->met;
}

// Each sequential function starts the next request from the callback of the last, so one is in
// flight at a time, and failures are timed too, so that the row still ends. In fetchSequential the
// catch comes before the final then for that reason. In ajaxBurst ms stays 0 until ok and failed
// add up to count, which makes a positive ms the sign that the burst is over. The status code is
// compared as a string.
const char *pageScript = R"(
window.ajaxArgs = url => [url, {}, 'get', null, '', {}, 10000];
window.sequential = function (service, action, args, count) {
    window.times = [];
    const next = () => {
        if (times.length === count) return;
        const start = performance.now();
        const done = () => { times.push(performance.now() - start); next(); };
        lumo.exec(service, action, args, done, done);
    };
    next();
};
window.fetchSequential = function (url, count) {
    window.times = [];
    window.fetchFailures = 0;
    const next = () => {
        if (times.length === count) return;
        const start = performance.now();
        fetch(url, { mode: 'no-cors' }).then(response => response.text())
            .catch(() => { fetchFailures++; })
            .then(() => { times.push(performance.now() - start); next(); });
    };
    next();
};
window.ajaxBurst = function (url, count) {
    window.burst = { ok: 0, failed: 0, ms: 0 };
    const start = performance.now();
    const finish = () => { if (burst.ok + burst.failed === count) burst.ms = performance.now() - start; };
    for (let i = 0; i < count; ++i)
        lumo.exec('HttpRequest', 'ajax', ajaxArgs(url),
                  m => { burst.ok += JSON.parse(m).code === '200'; finish(); },
                  () => { burst.failed++; finish(); });
};
)";

// Per call, from lumo.exec to the callback, measured in the page.
QList<double> pageSequential(PageHarness &harness, const QString &call, int count) {
    LumoViewController *page = harness.currentPage();
    harness.run(page, QStringLiteral("sequential(%1, %2)").arg(call).arg(count));
    if (!waitInEventLoop(page, QStringLiteral("times.length === %1").arg(count), 60000))
        BenchRun::missed("a row of requests did not finish");
    QList<double> times;
    for (const QVariant &time : harness.run(page, QStringLiteral("times")).toList())
        times << time.toDouble();
    return times;
}

std::pair<double, int> ajaxBurst(PageHarness &harness, const QString &url, int count) {
    // The duration comes from the page's clock, so the polling interval of the wait delays the
    // return but does not enter the result.
    LumoViewController *page = harness.currentPage();
    harness.run(page, QStringLiteral("ajaxBurst('%1', %2)").arg(url).arg(count));
    if (!waitInEventLoop(page, QStringLiteral("burst.ms > 0"), 120000))
        BenchRun::missed("the burst did not finish");
    const QVariantMap result = harness.run(page, QStringLiteral("burst")).toMap();
    return {result.value("ms").toDouble(), result.value("ok").toInt()};
}

// The page's own fetch() of the same address, from the call to the body read, measured in the page.
// The test server sends no CORS headers, so the page's fetch asks for an opaque answer.
QList<double> fetchSequential(PageHarness &harness, const QString &url, int count, int *failures) {
    LumoViewController *page = harness.currentPage();
    harness.run(page, QStringLiteral("fetchSequential('%1', %2)").arg(url).arg(count));
    if (!waitInEventLoop(page, QStringLiteral("times.length === %1").arg(count), 60000))
        BenchRun::missed("a row of requests did not finish");
    QList<double> times;
    for (const QVariant &time : harness.run(page, QStringLiteral("times")).toList())
        times << time.toDouble();
    *failures += harness.run(page, QStringLiteral("fetchFailures")).toInt();
    return times;
}

// Milliseconds per request, one list for each kind. The lists echo and later stay empty when
// measured without echo, and printing relies on that to leave their lines out.
struct Sequential {
    QList<double> bare, client, ajax, fetch, echo, later;
    int fetchFailures = 0;
};

// The kinds take turns in rounds, so that a burst of load on the machine touches all of them.
Sequential measureSequential(PageHarness &harness, QNetworkAccessManager &bare, const QString &url,
                             int rounds, bool withEcho) {
    const QString ajaxCall = QStringLiteral("'HttpRequest', 'ajax', ajaxArgs('%1')").arg(url);
    const QString echoCall = QStringLiteral("'Test', 'echo', ['ok']");
    const QString laterCall = QStringLiteral("'Test', 'later', ['ok', 0]");
    // Integer division drops a remainder: 300 over 5 rounds is 60 per kind and round, and a single
    // round takes all 300.
    const int perRound = sequential / rounds;
    Sequential times;
    for (int round = 0; round < rounds; ++round) {
        times.bare += bareSequential(bare, url, perRound);
        times.client += clientSequential(url, perRound);
        times.ajax += pageSequential(harness, ajaxCall, perRound);
        times.fetch += fetchSequential(harness, url, perRound, &times.fetchFailures);
        if (withEcho) {
            times.echo += pageSequential(harness, echoCall, perRound);
            times.later += pageSequential(harness, laterCall, perRound);
        }
    }
    return times;
}

// Returns the ajax median over the bare one, so 0.75 ms against 0.5 ms gives 1.5. The number of
// requests shown is read from the bare list.
double printSequential(const char *title, const Sequential &times) {
    const double bareMedian = median(times.bare);
    const double ajaxMedian = median(times.ajax);
    std::printf("%s: %lld requests each, median per request\n", title, qlonglong(times.bare.size()));
    std::printf("  bare QNetworkAccessManager GET   %8.3f ms\n", bareMedian);
    std::printf("  HttpClient alone, no bridge      %8.3f ms\n", median(times.client));
    std::printf("  ajax through the bridge          %8.3f ms   ratio %.2f (budget %.1f)\n", ajaxMedian,
                ajaxMedian / bareMedian, budget);
    const double fetchMedian = median(times.fetch);
    std::printf("  the page's own fetch()           %8.3f ms   %d failed; ratio ajax / fetch %.2f\n",
                fetchMedian, times.fetchFailures, ajaxMedian / fetchMedian);
    if (!times.echo.isEmpty())
        std::printf("  bridge round trip alone (echo)   %8.3f ms\n"
                    "  bridge, answer from a timer      %8.3f ms\n",
                    median(times.echo), median(times.later));
    return ajaxMedian / bareMedian;
}

} // namespace

int main(int argc, char **argv) {
    TestApplication::prepare();
    QGuiApplication app(argc, argv);
    TestApplication::setUp();
    ServerThread server;
    if (!server.listening())
        return 2;
    PageHarness harness;
    // Defines the page functions once. It has to run before the first measurement, and the later
    // calls rely on the same page staying current.
    harness.run(harness.currentPage(), QString::fromUtf8(pageScript));
    QNetworkAccessManager bare;
    const QString url = server.url("/r");
    measureSequential(harness, bare, url, 1, true); // warm-up

    const double ratio = printSequential("local server", measureSequential(harness, bare, url, 5, true));

    // Counted before and after both bursts, so the earlier sequential requests drop out of the
    // difference. With 500 per burst, 1000 are expected.
    const qsizetype before = server.requestCount();
    const auto [bareBurstMs, bareOk] = bareBurst(bare, url, burst);
    const auto [ajaxBurstMs, ajaxOk] = ajaxBurst(harness, url, burst);
    const qsizetype served = server.requestCount() - before;
    std::printf("%d at once, local server: time until the last result\n", burst);
    std::printf("  bare QNetworkAccessManager GET   %8.1f ms   %d of %d succeeded\n", bareBurstMs, bareOk,
                burst);
    std::printf("  ajax through the bridge          %8.1f ms   %d of %d succeeded   ratio %.2f\n",
                ajaxBurstMs, ajaxOk, burst, ajaxBurstMs / bareBurstMs);
    std::printf("  requests the server saw: %lld (expected %d)\n", qlonglong(served), 2 * burst);

    // Set only now, so that the budget ratio and the bursts are measured without this delay. The
    // title below spells out the 5 ms and must change with the constant.
    server.setAnswerDelay(answerDelayMs);
    printSequential("server answering after 5 ms", measureSequential(harness, bare, url, 5, false));

    // Both sides are checked: the answers the callers got and the requests that reached the
    // server.
    if (ajaxOk != burst || bareOk != burst || served != 2 * burst)
        BenchRun::missed("requests of the burst were lost");
    const bool withinBudget = ratio <= budget;
    std::printf("%s\n", withinBudget ? "within budget" : "OVER BUDGET");
    return BenchRun::exitCode(withinBudget);
}
