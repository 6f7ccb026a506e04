// A routed native request against the same request answered by a local server, in one run, and the
// cost of requests held by a route. Budget: the routed median at most 0.5 ms above the server's;
// held requests take no processor time while held (nothing polls).
#include "app/automation/AutomationRouter.h"
#include "app/automation/EventJournal.h"
#include "app/automation/NetworkRoutes.h"
#include "bench/HttpTiming.h"
#include "platform/http/HttpClient.h"
#include "tests/support/net/RawHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Requests timed on each side in total, split into five rounds of 100.
constexpr int sequential = 500;
constexpr int held = 1000;
constexpr int heldForMs = 2000;
constexpr double budgetMs = 0.5;

// Takes its list by value, so sorting leaves the caller's samples in order. An even count averages
// the two middle values: 1, 2, 3, 10 gives 2.5. An empty list gives 0.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Counts processor time of all threads of the process, the server's included, so any thread that
// polled would show in the difference of two readings.
double processCpuMs() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
}

// Waits in a nested event loop, so this thread goes on handling network events and replies; a
// plain sleep would stall them.
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QThread serverThread;
    RawHttpServer server;
    server.moveToThread(&serverThread);
    serverThread.start();
    bool listening = false;
    // Runs in the server's own thread, where its sockets must live. The blocking call returns only
    // when the lambda is done, which makes it safe to capture locals by reference and to read
    // listening next.
    QMetaObject::invokeMethod(
        &server, [&] { listening = server.listen(); }, Qt::BlockingQueuedConnection);
    if (!listening)
        return 1;
    const QString body = QStringLiteral("[{\"name\":\"Ada\"},{\"name\":\"Grace\"}]");
    QMetaObject::invokeMethod(
        &server,
        [&] {
            server.respondAlways(
                RawHttpServer::response(200, body.toUtf8(), {{"Content-Type", "application/json"}}));
        },
        Qt::BlockingQueuedConnection);

    EventJournal journal;
    NetworkRoutes routes(&journal);
    AutomationRouter router;
    routes.addTo(router);
    HttpClient client;
    const auto ignore = [](const AutomationReply &) {};
    router.run(
        QStringLiteral("POST"), QStringLiteral("/route"), QUrlQuery(),
        R"({"url": "**/routed", "response": {"headers": {"Content-Type": "application/json"}, "body": "[{\"name\":\"Ada\"},{\"name\":\"Grace\"}]"}})",
        ignore);
    // Fifty unrecorded requests on each path keep first-use costs out of the samples.
    timeSequentialGets(client, server.url(QStringLiteral("/warm")), 50);
    timeSequentialGets(client, server.url(QStringLiteral("/routed")), 50);
    QList<double> fromServer;
    QList<double> routed;
    // The two sides take turns, so a slow spell of the machine falls on both and not on one
    // median.
    for (int round = 0; round < 5; ++round) {
        fromServer << timeSequentialGets(client, server.url(QStringLiteral("/server")), sequential / 5);
        routed << timeSequentialGets(client, server.url(QStringLiteral("/routed")), sequential / 5);
    }

    // Added after the timed rounds, so those ran without this second route.
    router.run(QStringLiteral("POST"), QStringLiteral("/route"), QUrlQuery(),
               R"({"url": "**/held", "hold": true})", ignore);
    // Success and failure both count, so a held request that ends in an error is noticed too.
    int answered = 0;
    for (int i = 0; i < held; ++i)
        client.send(
            QStringLiteral("GET"), server.url(QStringLiteral("/held")), QVariant(),
            [&answered](auto &&...) { ++answered; }, [&answered](auto &&...) { ++answered; });
    // Lets the cost of sending 1000 requests pass before the first processor reading.
    pause(200);
    const double cpuBefore = processCpuMs();
    pause(heldForMs);
    const double heldCpu = processCpuMs() - cpuBefore;

    const double serverMedian = median(fromServer);
    const double routedMedian = median(routed);
    std::printf("Native request, median of %d (ms)\n", sequential);
    std::printf("  answered by a local server       %8.3f\n", serverMedian);
    std::printf("  answered by a route              %8.3f\n", routedMedian);
    std::printf("  route minus server               %8.3f   (budget <= %.1f)\n", routedMedian - serverMedian,
                budgetMs);
    std::printf("%d requests held for %d ms: %.1f ms of processor time, %d answered meanwhile\n", held,
                heldForMs, heldCpu, answered);
    // A routed median of 0.9 against 0.5 passes with 0.4, but one answered held request fails the
    // run. The processor time is printed and not judged.
    const bool withinBudget = routedMedian - serverMedian <= budgetMs && answered == 0;
    std::printf("%s\n", withinBudget ? "within budget" : "OVER BUDGET");
    // The callbacks refer to the local answered, so replies that follow the reset get 100 ms to
    // arrive while it still exists.
    routes.reset();
    pause(100);
    // Must come before quit(): with the thread's event loop gone, nothing would take the queued
    // call and this would block for good.
    QMetaObject::invokeMethod(
        &server, [&] { server.close(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return withinBudget ? 0 : 1;
}
