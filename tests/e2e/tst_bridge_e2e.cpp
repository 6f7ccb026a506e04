// The bridge and the page stack in the real web engine: a page calls a test plugin through
// lumo.exec and the results reach its callbacks; pages keep their layout at any window zoom.
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "../support/net/RawHttpServer.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"
#include "platform/views/DeviceScreen.h"

#include <QQuickItem>

#include <csignal>

// Whether the process is ours or a descendant of ours (renderers start from the engine's zygote).
static bool descendsFromUs(qint64 pid) {
    // Looks at the process itself and up to three ancestors; the limit and the check for pid 1 end
    // the climb when we are not among them.
    for (int depth = 0; depth < 4 && pid > 1; ++depth) {
        if (pid == QCoreApplication::applicationPid())
            return true;
        // A process can end between being listed and being read; it then counts as none of ours.
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        // The name in parentheses may itself contain spaces or parentheses, so the text is split
        // after the last one. From "S 1200 ..." the second field, 1200, is the parent. A missing
        // field reads as 0, which ends the loop.
        pid = text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
    }
    return false;
}

// Ends the web engine's renderer processes of this test program (it shows one page then).
static int killRenderers() {
    int killed = 0;
    // Lists other directories of /proc too; those without the two files are passed over below, as
    // are processes that have just ended.
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        QFile stat("/proc/" + pid + "/stat");
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The two placeholders stand for the pid and the name cut off, so the fields keep their
        // places in the stat line and the parent is at index 3.
        const QList<QByteArray> fields = ("x x " + text.mid(text.lastIndexOf(')') + 2)).split(' ');
        // Renderers are forked by the engine's zygote, a child of ours: grandchildren of ours.
        const qint64 parent = fields.value(3).toLongLong();
        // A direct child of ours is spared even if its command line matches: that is the zygote,
        // from which the next renderer has to be forked.
        if (parent != QCoreApplication::applicationPid() && descendsFromUs(parent) &&
            cmdline.readAll().contains("QtWebEngineProcess"))
            killed += ::kill(pid.toInt(), SIGKILL) == 0;
    }
    // Counts the signals that were delivered, so a caller can tell that there was a renderer to
    // end at all.
    return killed;
}

// Each test, and each row of a data table, gets a harness of its own from init() and gives it up
// in cleanup(). Pages, plugin instances and log lines therefore do not carry over, and a search in
// the log finds only what the current test caused.
class BridgeE2eTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageHarness> harness_;

private slots:
    void init() { harness_ = std::make_unique<PageHarness>(); }
    void cleanup() { harness_.reset(); }

    void callbacksReceiveTheMessage_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("message");
        QTest::newRow("success") << "echo"
                                 << R"(["hello"])"
                                 << "success"
                                 << "string" << QVariant("hello");
        QTest::newRow("error") << "fail"
                               << R"(["broken"])"
                               << "error"
                               << "string" << QVariant("broken");
        // The argument is JavaScript source, a string in single quotes that holds JSON. The page
        // must get that string back, not an object parsed from it.
        QTest::newRow("JSON-looking text arrives as a string") << "echo"
                                                               << "['{\"a\":1}']"
                                                               << "success"
                                                               << "string" << QVariant("{\"a\":1}");
        // The plugin answers with a status and no message, and the callback then receives the
        // status's text.
        QTest::newRow("status only gives OK") << "okStatusOnly"
                                              << "[]"
                                              << "success"
                                              << "string" << QVariant("OK");
        QTest::newRow("a map arrives as an object") << "echo"
                                                    << R"([{"n":2}])"
                                                    << "success"
                                                    << "object" << QVariant(QVariantMap{{"n", 2}});
        // The answer does not come from the thread that took the call, and must still reach the
        // page's callback.
        QTest::newRow("answer from a background thread") << "fromThread"
                                                         << R"(["bg"])"
                                                         << "success"
                                                         << "string" << QVariant("bg");
        QTest::newRow("answer a moment later") << "later"
                                               << R"(["late", 30])"
                                               << "success"
                                               << "string" << QVariant("late");
    }
    void callbacksReceiveTheMessage() {
        QFETCH(QString, action);
        QFETCH(QString, args);
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(QVariant, message);
        const QVariantMap outcome = harness_->call(harness_->currentPage(), "Test", action, args);
        // The harness log goes into the failure message, as it is where the bridge reports why a
        // call went nowhere.
        QVERIFY2(outcome.value("done").toBool(), qPrintable(harness_->log().join('\n')));
        QCOMPARE(outcome.value("kind").toString(), kind);
        // The type is checked besides the value, so that a number or an object turned into text on
        // the way would be noticed.
        QCOMPARE(outcome.value("type").toString(), type);
        QCOMPARE(outcome.value("message"), message);
    }

    void callbacksStayUncalled_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("logLine");
        // No line is expected in the log here, so the empty string makes the test skip that check.
        QTest::newRow("INVALID") << "Test"
                                 << "answerInvalid"
                                 << "";
        QTest::newRow("unmapped service") << "Nowhere"
                                          << "echo"
                                          << "ERROR: Service 'Nowhere' is not mapped";
        // The method is named with a trailing colon, as the log writes it.
        QTest::newRow("missing action") << "Test"
                                        << "nothing"
                                        << "ERROR: Method 'nothing:' not defined in Plugin 'Test'";
    }
    void callbacksStayUncalled() {
        QFETCH(QString, service);
        QFETCH(QString, action);
        QFETCH(QString, logLine);
        const QVariantMap outcome = harness_->call(harness_->currentPage(), service, action, "[]", 300);
        QVERIFY(!outcome.value("done").toBool());
        QVERIFY(logLine.isEmpty() || harness_->logContains(logLine));
        // The bridge still serves the page afterwards.
        QVERIFY(harness_->call(harness_->currentPage(), "Test", "echo", "[1]").value("done").toBool());
    }

    void burstOfCallsAllAnswerInOrder() {
        LumoViewController *page = harness_->currentPage();
        // All 500 calls are made in one script, before the page handles any answer. Each callback
        // appends what it received, so seen records the order of arrival.
        harness_->run(page, "window.seen = []; for (let i = 0; i < 500; ++i) "
                            "lumo.exec('Test', 'echo', [i], m => seen.push(m));");
        QVERIFY(harness_->waitFor(page, "seen.length === 500"));
        // Strict comparison: the numbers must come back as numbers, each at the place of its call.
        QVERIFY(harness_->run(page, "seen.every((v, i) => v === i)").toBool());
    }

    void eachPageHasItsOwnPluginInstance() {
        LumoViewController *first = harness_->currentPage();
        const QVariant a = harness_->call(first, "Test", "instance").value("message");
        harness_->push("second.html");
        LumoViewController *second = harness_->currentPage();
        QVERIFY(second != first);
        const QVariant b = harness_->call(second, "Test", "instance").value("message");
        // Checked first, because a failed call gives an invalid value, and that would also differ
        // from a valid one.
        QVERIFY(a.isValid() && b.isValid());
        QVERIFY(a != b);
        // Asking the first page again shows that its instance stayed. If every call made a new
        // one, the two values above would differ as well.
        QCOMPARE(harness_->call(first, "Test", "instance").value("message"), a);
    }

    void popRunsTheCallbackInThePageBelow() {
        LumoViewController *first = harness_->currentPage();
        harness_->push("second.html");
        QCOMPARE(harness_->core()->pageStack().size(), 2);
        // The script is meant for the page that comes to the top, not for the one that is removed.
        harness_->core()->pop(QStringLiteral("document.getElementById('name').textContent = 'changed'"));
        // The stack is shorter as soon as pop() returns, while the script's effect on the page may
        // take a moment and is waited for.
        QCOMPARE(harness_->core()->pageStack().size(), 1);
        QVERIFY(harness_->waitFor(first, "document.getElementById('name').textContent === 'changed'"));
    }

    // At any window zoom a page is laid out as at 100 %, and its view makes its picture as large as
    // it is on the window (the engine draws the letters at that size; nothing scales them after).
    void pagesKeepTheirLayoutAtAnyZoom_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("layoutWidth");
        // With the meta tag the page is laid out 375 wide, the width of the screen; the pages
        // without it get 980 and are shown smaller to fit.
        QTest::newRow("viewport meta, 80 %") << "links.html" << 80 << 375;
        QTest::newRow("viewport meta, 150 %") << "links.html" << 150 << 375;
        QTest::newRow("no meta: shown whole, 80 %") << "index.html" << 80 << 980;
        QTest::newRow("no meta: shown whole, 200 %") << "index.html" << 200 << 980;
    }
    void pagesKeepTheirLayoutAtAnyZoom() {
        QFETCH(QString, url);
        QFETCH(int, zoom);
        QFETCH(int, layoutWidth);
        // Set before the page is pushed, so the page is opened at this zoom.
        harness_->screen()->setZoom(zoom);
        harness_->push(url);
        LumoViewController *page = harness_->currentPage();
        QVERIFY(harness_->waitFor(page, QString("innerWidth === %1").arg(layoutWidth)));
        const QQuickItem *view = page->webView()->item();
        // The mapping includes every scale between the view and the window, so this is the size
        // the user sees.
        const QRectF onWindow = view->mapRectToScene(QRectF(QPointF(0, 0), view->size()));
        // At 150 % the exact width is 562.5, and less than one more is allowed for rounding up to
        // whole pixels.
        QVERIFY(onWindow.width() >= 375 * zoom / 100.0 && onWindow.width() < 375 * zoom / 100.0 + 1);
        // Equal sizes mean that nothing above the view scales its picture.
        QCOMPARE(view->width(), onWindow.width());
        QCOMPARE(view->height(), onWindow.height());
        // The page's height, shown at its zoom, is the screen's below the status bar, to the point.
        const qreal shownHeight = harness_->run(page, "innerHeight").toInt() * 375.0 / layoutWidth;
        // innerHeight is a whole number, hence the tolerance. At a layout width of 980, a height
        // of 1691 is shown as 1691 * 375 / 980, about 647.07.
        QVERIFY2(std::abs(shownHeight - 647) < 1, qPrintable(QString::number(shownHeight)));
    }

    void popOnTheOnlyPageRunsNoCallback() {
        LumoViewController *first = harness_->currentPage();
        harness_->core()->pop(QStringLiteral("window.ran = true"));
        // Gives a script that should not run the time to do so before the check.
        QTest::qWait(100);
        QCOMPARE(harness_->core()->pageStack().size(), 1);
        // An unset property is undefined; the double negation makes it a plain false.
        QVERIFY(!harness_->run(first, "!!window.ran").toBool());
    }

    void startPagesResolve_data() {
        QTest::addColumn<QString>("startPage");
        QTest::addColumn<QString>("bodyText");
        QTest::newRow("file in a sub-folder") << "pages/list.html"
                                              << "list";
        QTest::newRow("missing file") << "nothing.html"
                                      << "ERROR: Start Page at 'www/nothing.html' was not found.";
        // For a start page the question mark does not begin a query: the file is looked up under
        // the whole name and the error repeats it.
        QTest::newRow("query part is part of the name")
            << "index.html?a=1"
            << "ERROR: Start Page at 'www/index.html?a=1' was not found.";
        // The fragment, in contrast, is taken off before the lookup, so index.html is found and
        // shown.
        QTest::newRow("fragment is the page's") << "index.html#/b"
                                                << "first";
    }
    void startPagesResolve() {
        QFETCH(QString, startPage);
        QFETCH(QString, bodyText);
        // init() has already made a harness with the default start page. It is released before the
        // new one is built, so that the two never exist side by side.
        harness_.reset();
        harness_ = std::make_unique<PageHarness>(startPage);
        LumoViewController *page = harness_->currentPage();
        QVERIFY(harness_->waitFor(page, "document.body && document.body.innerText.trim().length > 0"));
        QCOMPARE(harness_->run(page, "document.body.innerText.trim()").toString(), bodyText);
    }

    void onlyAllowedHostsLoad() {
        RawHttpServer server;
        server.respondAlways(RawHttpServer::response(200, "<html><body>served</body></html>",
                                                     {{"Content-Type", "text/html; charset=utf-8"}}));
        QVERIFY(server.listen());
        LumoViewController *page = harness_->currentPage();
        // The same server under another host name: the request would arrive if it were sent, so
        // only the check of the name can keep it away.
        const QString refused = server.url("/refused").replace("127.0.0.1", "localhost");
        page->loadUrl(QUrl(refused));
        QTest::qWait(300);
        // Not one request was recorded, so the address was refused before anything went out.
        QVERIFY(server.requests().isEmpty());
        QVERIFY(harness_->logContains("not set for url='" + refused));
        page->loadUrl(QUrl(server.url("/allowed")));
        QVERIFY(harness_->waitFor(page, "document.body && document.body.innerText === 'served'"));
        // The first request on record is the allowed one, which also rules out that the refused
        // one arrived late.
        QCOMPARE(server.requests().first().target, QByteArray("/allowed"));
    }

    void aRedirectToAHostNotAllowedIsRefused() {
        RawHttpServer server;
        QVERIFY(server.listen());
        // Built after listen(), as the address needs the port. It leads back to this server, so a
        // redirect that is followed would show up in its requests.
        const QString elsewhere = server.url("/elsewhere").replace("127.0.0.1", "localhost");
        server.setResponder([&](const RecordedRequest &request) {
            if (request.target == "/start")
                return RawHttpServer::response(302, {}, {{"Location", elsewhere.toUtf8()}});
            return RawHttpServer::response(200, "<html><body>reached</body></html>",
                                           {{"Content-Type", "text/html"}});
        });
        harness_->currentPage()->loadUrl(QUrl(server.url("/start")));
        QVERIFY(server.waitForRequests(1));
        QTest::qWait(300);
        // Only the request for /start came in: the redirect was received and its target not
        // fetched.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(harness_->logContains("not set for url='" + elsewhere));
    }

    void aPageSurvivesTheEndOfItsRenderer() {
        LumoViewController *page = harness_->currentPage();
        // Watches from before the kill, so that the signal cannot be missed.
        QSignalSpy ended(page->webView(), &WebView::renderProcessTerminated);
        // Without this check a run in which no renderer was found would fail only later, in the
        // wait, and for a misleading reason.
        QVERIFY(killRenderers() > 0);
        QVERIFY(ended.wait(10000));
        QVERIFY(harness_->logContains("reload the page to show it again"));
        // The page is not brought back by itself; the log line asks for a reload, and the test
        // does it.
        page->webView()->reload();
        QVERIFY(harness_->waitForDocument(page, "index.html"));
        // The new renderer must have the bridge again, not just the document.
        QVERIFY(harness_->call(page, "Test", "echo", "[1]").value("done").toBool());
    }
};

LUMO_TEST_MAIN(BridgeE2eTest)
#include "tst_bridge_e2e.moc"
