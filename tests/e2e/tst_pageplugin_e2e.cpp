// The page plugin through the real bridge: pages open pages with parameters, read them, go back
// with a script for the page below, reload, and tell their location.
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "core/JsonText.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/SlideAnimation.h"

#include <QDir>
#include <QQuickItem>

// Opens, leaves, reloads and questions pages through the Page service, then compares the native
// page stack with what the page scripts see. Commands without an answer go through exec(), which
// follows them with an echo so that the stack can be read right after; questions go through ask().
// Each data row gets a fresh harness and so starts with one page, which is why a single loadUrl is
// expected to give a stack of 2. A new page is on the stack before its document has loaded, so
// cases wait for the document before they use its script.
class PagePluginE2eTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageHarness> harness_;

    LumoViewController *page(int index) const { return harness_->page(index); }
    qsizetype stackSize() const { return harness_->core()->pageStack().size(); }

    // Sends a call that answers nothing, then waits until the bridge has run it: a later echo of
    // the same page comes back only after it.
    void exec(LumoViewController *from, const QString &action, const QString &argsJson) {
        harness_->run(from, QStringLiteral("lumo.exec('Page', '%1', %2)").arg(action, argsJson));
        // The echo is a fence: calls of one page run in order, so its answer means the command
        // before it has run. A failed check here returns from exec() alone; the case is marked as
        // failed but carries on.
        QVERIFY(harness_->call(from, "Test", "echo", "[0]").value("done").toBool());
    }
    QVariantMap ask(LumoViewController *from, const QString &action) {
        return harness_->call(from, "Page", action);
    }
    // Parameters are compared as parsed values, so key order and spacing in the JSON text do not
    // matter. Text that cannot be read becomes an invalid QVariant.
    static QVariant fromJson(const QVariant &text) {
        return JsonText::read(text.toString()).value_or(QVariant());
    }
    // The text is placed between single quotes in the script, so it must not hold a single quote
    // or a backslash of its own.
    bool headingIs(LumoViewController *in, const QString &text) {
        return harness_->waitFor(
            in, QStringLiteral("document.getElementById('name').textContent === '%1'").arg(text));
    }

private slots:
    // Built anew for every data row, unlike a harness made in initTestCase(), because these cases
    // change the stack and count recorded outcomes from zero.
    void init() { harness_ = std::make_unique<PageHarness>(); }
    void cleanup() { harness_.reset(); }

    void loadUrlOpensAPageWithItsParameters_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("slideDir");
        QTest::addColumn<QString>("params"); // JSON text the new page reads back
        QTest::newRow("no slide type, no params") << R"({"url":"second.html"})"
                                                  << "left"
                                                  << "{}";
        // An empty slide type counts as a missing one and falls back to "left", as in the row
        // above.
        QTest::newRow("empty slide type") << R"({"url":"second.html","slideType":""})"
                                          << "left"
                                          << "{}";
        QTest::newRow("other slide type, map params")
            << R"({"url":"second.html","slideType":"up","params":{"id":7,"name":"张三","tags":["a/b"]}})"
            << "up"
            << R"({"id":7,"name":"张三","tags":["a/b"]})";
        QTest::newRow("list params") << R"({"url":"second.html","params":[1,"x",null]})"
                                     << "left"
                                     << R"([1,"x",null])";
        // Null reads back as the same empty map as leaving "params" out, not as null.
        QTest::newRow("null params are none") << R"({"url":"second.html","params":null})"
                                              << "left"
                                              << "{}";
    }
    void loadUrlOpensAPageWithItsParameters() {
        QFETCH(QString, argument);
        QFETCH(QString, slideDir);
        QFETCH(QString, params);
        // The row holds just the first argument; the brackets make it the argument list, for
        // example [{"url":"second.html"}].
        exec(page(0), "loadUrl", "[" + argument + "]");
        QCOMPARE(stackSize(), 2);
        // The push is done by now but the load is not, and getPageParams has to be asked from the
        // new document's script.
        QVERIFY(harness_->waitForDocument(page(1), "second.html"));
        const PageInfoPtr record = harness_->core()->getCurrentPage();
        QCOMPARE(record->appId, QStringLiteral("zkapp"));
        QCOMPARE(record->url, QStringLiteral("second.html"));
        QCOMPARE(record->slideDir, slideDir);
        QVERIFY(!record->vc->showsSplashScreen());

        const QVariantMap answer = ask(page(1), "getPageParams");
        QCOMPARE(answer.value("kind").toString(), QStringLiteral("success"));
        // The parameters travel as JSON text inside a string message, not as an object, hence the
        // parsing on both sides below.
        QCOMPARE(answer.value("type").toString(), QStringLiteral("string"));
        QCOMPARE(fromJson(answer.value("message")), fromJson(params));
        // A page below the top one reads the top page's parameters.
        QCOMPARE(fromJson(ask(page(0), "getPageParams").value("message")), fromJson(params));
    }

    void backRunsTheScriptInThePageBelow_data() {
        QTest::addColumn<int>("caller");
        // The value is the stack index of the page that calls back.
        QTest::newRow("called by the top page") << 1;
        QTest::newRow("called by the page below it") << 0;
    }
    void backRunsTheScriptInThePageBelow() {
        QFETCH(int, caller);
        exec(page(0), "loadUrl", R"([{"url":"second.html","params":{"p":2}}])");
        QVERIFY(harness_->waitForDocument(page(1), "second.html"));
        LumoViewController *first = page(0);
        // Whichever page calls, the top one is removed and the script runs in the page underneath.
        // With caller 0 the page therefore closes the one above it and changes its own heading.
        exec(page(caller), "back", R"(["document.getElementById('name').textContent = 'changed'"])");
        QCOMPARE(stackSize(), 1);
        QVERIFY(headingIs(first, "changed"));
        // The parameters left with the popped page: the start page was opened without any, so the
        // answer is {} and no longer {"p":2}.
        QCOMPARE(ask(first, "getPageParams").value("message").toString(), QStringLiteral("{}"));
    }

    void backWithoutScript() {
        exec(page(0), "loadUrl", R"([{"url":"second.html"}])");
        QVERIFY(harness_->waitForDocument(page(1), "second.html"));
        // An explicit null is accepted as "no script", whereas an empty argument list or a number
        // is refused, as the malformed rows below show.
        exec(page(1), "back", "[null]");
        QCOMPARE(stackSize(), 1);
        QCOMPARE(harness_->core()->getCurrentVC(), page(0));
    }

    void backFromTheOnlyPageChangesNothing() {
        LumoViewController *only = page(0);
        exec(only, "back", R"(["window.ran = true"])");
        // Waits twice the slide's duration, so that a pop started by mistake would have finished
        // its animation and hidden the page before the checks.
        QTest::qWait(SlideAnimation::durationMs * 2);
        QCOMPARE(stackSize(), 1);
        QVERIFY(only->view()->isVisible());
        // With nothing to go back to, the script is dropped too. The double negation turns an
        // undefined variable into a plain false.
        QVERIFY(!harness_->run(only, "!!window.ran").toBool());
    }

    void malformedCallsOnlyLog_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("loadUrl without argument") << "loadUrl"
                                                  << "[]"
                                                  << "CDVPage loadUrl: argument 0 must be a map";
        QTest::newRow("loadUrl with a text") << "loadUrl"
                                             << R"(["second.html"])"
                                             << "CDVPage loadUrl: argument 0 must be a map";
        QTest::newRow("back without argument") << "back"
                                               << "[]"
                                               << "CDVPage back: argument 0 must be";
        QTest::newRow("back with a number") << "back"
                                            << "[5]"
                                            << "CDVPage back: argument 0 must be";
    }
    void malformedCallsOnlyLog() {
        QFETCH(QString, action);
        QFETCH(QString, args);
        QFETCH(QString, logLine);
        // A second page is opened first so that a mistake would show in the stack size: a wrong
        // back would give 1, a wrong loadUrl 3.
        exec(page(0), "loadUrl", R"([{"url":"second.html"}])");
        QVERIFY(harness_->waitForDocument(page(1), "second.html"));
        // Uses window.call instead of exec() because it records callbacks. It is the first
        // recorded call in a newly opened page, so its entry is window.outcomes[0].
        const QString probe = QStringLiteral("window.call('Page', '%1', %2)").arg(action, args);
        harness_->run(page(1), probe);
        // The answered echo shows that the malformed call has been handled, so the checks below do
        // not run too early.
        QVERIFY(harness_->call(page(1), "Test", "echo", "[0]").value("done").toBool());
        QCOMPARE(stackSize(), 2);
        QVERIFY(harness_->logContains(logLine));
        // The call's callbacks were never called.
        QVERIFY(!harness_->run(page(1), "window.outcomes[0].done").toBool());
    }

    void missingPageShowsNotFoundAndCanBeLeft() {
        exec(page(0), "loadUrl", R"([{"url":"nowhere/missing.html"}])");
        QCOMPARE(stackSize(), 2);
        // A missing file still gets its place on the stack and shows an error text. The
        // document.body test guards the moment before the new document has a body.
        QVERIFY(
            harness_->waitFor(page(1), "document.body && document.body.innerText.includes('was not found')"));
        QVERIFY(harness_->logContains("ERROR: Start Page at 'www/nowhere/missing.html' was not found."));
        harness_->core()->pop(std::nullopt);
        QCOMPARE(stackSize(), 1);
    }

    void refreshReloadsTheCallingPage() {
        exec(page(0), "loadUrl", R"([{"url":"second.html"}])");
        QVERIFY(harness_->waitForDocument(page(1), "second.html"));
        // Globals vanish with a reload, so a marker in each page tells which one was reloaded. The
        // caller is the lower page, which shows that refresh acts on the caller and not on the top
        // page.
        harness_->run(page(0), "window.marker = 1");
        harness_->run(page(1), "window.marker = 1");
        // Sent directly rather than through exec(): the reload discards the page's script state,
        // and the outcome of a following echo could be lost with it.
        harness_->run(page(0), "lumo.exec('Page', 'refresh', [])");
        // The marker is already gone when the new document begins, so readyState is needed as well
        // to wait for the end of the load.
        QVERIFY(
            harness_->waitFor(page(0), "window.marker === undefined && document.readyState === 'complete'"));
        QCOMPARE(harness_->run(page(1), "window.marker").toInt(), 1);
    }

    void currentUriIsTheDocumentLocation() {
        exec(page(0), "loadUrl", R"([{"url":"pages/list.html"}])");
        QVERIFY(harness_->waitForDocument(page(1), "list.html"));
        const QString www = ApplicationFolders::wwwDir();
        // The location seen by a page is percent-encoded, so the expected path is encoded the same
        // way; otherwise a folder name with a space would not match.
        QCOMPARE(ask(page(1), "getCurrentUri").value("message").toString(),
                 QUrl::fromLocalFile(QDir(www).filePath("pages/list.html")).toString(QUrl::FullyEncoded));
        QCOMPARE(ask(page(0), "getCurrentUri").value("message").toString(),
                 QUrl::fromLocalFile(QDir(www).filePath("index.html")).toString(QUrl::FullyEncoded));
        // The page's own moves, within the document and to another: the answer follows the page's
        // location, not the last one given.
        const QString list =
            QUrl::fromLocalFile(QDir(www).filePath("pages/list.html")).toString(QUrl::FullyEncoded);
        // pushState changes the location without loading anything, so the question can follow at
        // once. The assignment to location.href further down starts a real load and needs a wait.
        harness_->run(page(1), "history.pushState({}, '', 'list.html?step=2')");
        QCOMPARE(ask(page(1), "getCurrentUri").value("message").toString(), list + "?step=2");
        // Relative to pages/list.html, '../second.html' leads to second.html directly under the
        // www folder.
        harness_->run(page(1), "location.href = '../second.html?from=list'");
        QVERIFY(harness_->waitForDocument(page(1), "second.html?from=list"));
        QCOMPARE(ask(page(1), "getCurrentUri").value("message").toString(),
                 QUrl::fromLocalFile(QDir(www).filePath("second.html")).toString(QUrl::FullyEncoded) +
                     "?from=list");
    }
};

LUMO_TEST_MAIN(PagePluginE2eTest)
#include "tst_pageplugin_e2e.moc"
