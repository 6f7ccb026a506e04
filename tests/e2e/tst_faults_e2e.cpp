// Faults around the bridge in the real engine: a flood of results from worker threads and timers,
// and a renderer that crashes while calls are in flight.
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"

class FaultsE2eTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageHarness> harness_;

private slots:
    void init() {
        harness_ = std::make_unique<PageHarness>();
        QVERIFY(harness_->waitForDocument(harness_->currentPage(), QStringLiteral("/index.html")));
    }
    void cleanup() { harness_.reset(); }

    // Results come back from the pool's threads and from timers of random length, so they reach the
    // page in an order unrelated to the calls; each must reach its own callback, once.
    void resultsFromWorkersAndTimers() {
        LumoViewController *page = harness_->currentPage();
        harness_->run(page, QStringLiteral(R"(
            window.flood = { answered: 0, wrong: 0, twice: 0, failed: 0 };
            (function () {
              var seen = new Set();
              for (var i = 0; i < 10000; i++) {
                (function (token) {
                  var fromThread = Math.random() < 0.5;
                  lumo.exec('Test', fromThread ? 'fromThread' : 'later',
                            fromThread ? [token] : [token, Math.floor(Math.random() * 100)],
                            function (message) {
                              if (message !== token) flood.wrong++;
                              if (seen.has(token)) flood.twice++;
                              seen.add(token);
                              flood.answered++;
                            },
                            function () { flood.failed++; });
                })('r' + i);
              }
            })();
            true
        )"));
        QVERIFY2(harness_->waitFor(page, QStringLiteral("flood.answered >= 10000"), 60000),
                 qPrintable(harness_->run(page, QStringLiteral("JSON.stringify(flood)")).toString()));
        // Anything sent twice would come before the answer to a call made after them all.
        QVERIFY(harness_->call(page, QStringLiteral("Test"), QStringLiteral("echo"), QStringLiteral("[0]"))
                    .value(QStringLiteral("done"))
                    .toBool());
        QCOMPARE(harness_->run(page, QStringLiteral("JSON.stringify(flood)")).toString(),
                 QStringLiteral(R"({"answered":10000,"wrong":0,"twice":0,"failed":0})"));
    }

    // The top page's renderer dies with calls in flight, and one result arrives after its death.
    void rendererCrashWithCallsInFlight() {
        harness_->push(QStringLiteral("second.html"));
        LumoViewController *below = harness_->page(0);
        LumoViewController *top = harness_->currentPage();
        QVERIFY(top != below);
        harness_->run(top,
                      QStringLiteral("for (var i = 0; i < 20; i++) call('Test', 'later', ['late', 400]); "
                                     "call('Test', 'fromThread', ['now']); true"));
        // The engine's own debug location crashes the renderer; the access list would hand it to the desktop.
        top->webView()->setNavigationPolicy({});
        top->webView()->load(QUrl(QStringLiteral("chrome://crash")));
        QTRY_VERIFY_WITH_TIMEOUT(harness_->logContains(QStringLiteral("The renderer of page")), 20000);
        QTest::qWait(600); // the late results are sent to the dead page

        const QVariantMap belowAnswer = harness_->call(below, QStringLiteral("Test"), QStringLiteral("echo"),
                                                       QStringLiteral(R"(["still here"])"));
        QCOMPARE(belowAnswer.value(QStringLiteral("message")).toString(), QStringLiteral("still here"));

        top->webView()->reload();
        QVERIFY(harness_->waitForDocument(top, QStringLiteral("/second.html"), 20000));
        const QVariantMap topAnswer = harness_->call(top, QStringLiteral("Test"), QStringLiteral("echo"),
                                                     QStringLiteral(R"(["back"])"));
        QCOMPARE(topAnswer.value(QStringLiteral("message")).toString(), QStringLiteral("back"));
    }
};

LUMO_TEST_MAIN(FaultsE2eTest)
#include "tst_faults_e2e.moc"
