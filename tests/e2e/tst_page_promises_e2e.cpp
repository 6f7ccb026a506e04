// The Promise form of the bridge in the real web engine: lumo.call settles once for every outcome,
// lumo.send needs no answer, and a page script typed against lumo.d.ts runs as compiled.
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/PluginResult.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Drives the Promise calls from the bridge's start page and checks what each one settles to. Most
// cases go through settle(), which runs a lumo.call expression, parks its outcome in a window
// variable and reads it back as a map; the callback form and lumo.send are checked beside it. The
// last case compiles a TypeScript sample into a temporary folder and reads the summary that page
// leaves in window.typedOutcome. One harness serves all cases, so settings, log lines and pushed
// pages carry over from one to the next, and the start page stays at index 0.
class PagePromisesE2eTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageHarness> harness_;
    // Numbers the result variables, so the first call writes window.settled1 and the second
    // window.settled2. With one shared name, the wait in settle() would end at once on the value
    // an earlier case left there.
    int calls_ = 0;

    // Runs a lumo.call expression in the start page and waits for its Promise to settle:
    // {settled, kind ("resolved" or "rejected"), message, status, statusText, isError, name}.
    QVariantMap settle(const QString &callExpression) {
        LumoViewController *page = harness_->page(0);
        const QString slot = QStringLiteral("window.settled%1").arg(++calls_);
        // Both handlers go into a single then(), so whichever branch runs fills the same slot. The
        // closing "true" gives the script a plain value to return instead of the Promise itself.
        harness_->run(page,
                      QStringLiteral("(%1).then(m => %2 = {settled: true, kind: 'resolved', message: m},"
                                     " e => %2 = {settled: true, kind: 'rejected', message: e.message,"
                                     " status: e.status, statusText: e.statusText, result: e.result,"
                                     " isError: e instanceof Error, name: e.name}); true")
                          .arg(callExpression, slot));
        // The result of the wait is not looked at here. After a timeout the slot is still
        // undefined, toMap() gives an empty map and "settled" reads as false, which is what
        // callers test.
        harness_->waitFor(page, slot + QStringLiteral(" !== undefined"), 10000);
        return harness_->run(page, slot).toMap();
    }

private slots:
    void initTestCase() { harness_ = std::make_unique<PageHarness>(); }
    void cleanupTestCase() { harness_.reset(); }

    void callSettlesOnceForEveryOutcome_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("message");
        // Compared for rejected rows alone; the 0 in the resolved rows is a filler.
        QTest::addColumn<int>("status");
        QTest::newRow("OK resolves with the message") << R"(lumo.call('Test', 'echo', 'hello'))"
                                                      << "resolved" << QVariant("hello") << 0;
        QTest::newRow("a map resolves as an object") << R"(lumo.call('Test', 'echo', {n: 2}))"
                                                     << "resolved" << QVariant(QVariantMap{{"n", 2}}) << 0;
        QTest::newRow("a late answer resolves") << R"(lumo.call('Test', 'later', 'late', 30))"
                                                << "resolved" << QVariant("late") << 0;
        QTest::newRow("ERROR rejects with status and message") << R"(lumo.call('Test', 'fail', 'broken'))"
                                                               << "rejected" << QVariant("broken") << 9;
        QTest::newRow("unmapped service rejects")
            << R"(lumo.call('Nowhere', 'echo'))"
            << "rejected" << QVariant("No plugin class for service 'Nowhere'") << 2;
        QTest::newRow("mapped class that does not exist rejects")
            << R"(lumo.call('Missing', 'echo'))"
            << "rejected" << QVariant("No plugin class for service 'Missing'") << 2;
        // The expected text has a colon after the action name: 'nope' is reported as 'nope:'.
        QTest::newRow("missing action rejects")
            << R"(lumo.call('Test', 'nope'))"
            << "rejected" << QVariant("Method 'nope:' not defined in Plugin 'Test'") << 7;
    }
    void callSettlesOnceForEveryOutcome() {
        QFETCH(QString, call);
        QFETCH(QString, kind);
        QFETCH(QVariant, message);
        QFETCH(int, status);
        const QVariantMap outcome = settle(call);
        // Checked before the other values because an unsettled call gives an empty map, whose
        // missing fields would fail with less telling messages. The bridge log is printed instead.
        QVERIFY2(outcome.value("settled").toBool(), qPrintable(harness_->log().join('\n')));
        QCOMPARE(outcome.value("kind").toString(), kind);
        // Compared as QVariant, not as text, so the map row checks that {n: 2} comes back as an
        // object with its number.
        QCOMPARE(outcome.value("message"), message);
        if (kind == QLatin1String("rejected")) {
            QVERIFY(outcome.value("isError").toBool());
            QCOMPARE(outcome.value("name").toString(), QStringLiteral("LumoError"));
            QCOMPARE(outcome.value("status").toInt(), status);
            // The page's statusText has to match the name the native side gives the same number.
            // For the 'fail' row that is status 9.
            QCOMPARE(outcome.value("statusText").toString(),
                     PluginResult::statusText(PluginResult::Status(status)));
        }
    }

    void rejectionKeepsAMessageThatIsNoText() {
        const QVariantMap outcome = settle(QStringLiteral("lumo.call('Test', 'fail', {code: '0'})"));
        // An Error's message is text, so the object arrives there as compact JSON, while result
        // keeps it as an object whose code can be read directly.
        QCOMPARE(outcome.value("message").toString(), QStringLiteral(R"({"code":"0"})"));
        QCOMPARE(outcome.value("result"), QVariant(QVariantMap{{"code", "0"}}));
        QCOMPARE(outcome.value("statusText").toString(), QStringLiteral("Error"));
    }

    // The callback form is unchanged: a mistyped name is logged and never answered.
    void execStaysSilentForMistypedNames() {
        const QVariantMap outcome = harness_->call(harness_->page(0), "Nowhere", "echo", "[]", 500);
        // An open outcome alone could not tell a refused name from a slow answer, so the log line
        // is asked for as well.
        QVERIFY(!outcome.value("done").toBool());
        QVERIFY(harness_->logContains("ERROR: Service 'Nowhere' is not mapped"));
    }

    // lumo.send returns nothing and its command runs in order with the calls around it.
    void sendRunsWithoutAnAnswer() {
        LumoViewController *page = harness_->page(0);
        // The typeof expression sends the command and tests its return value in one script; the
        // setting is written as a side effect.
        QCOMPARE(harness_->run(page, "typeof lumo.send('Setting', 'set', 'sent', 'yes')").toString(),
                 QStringLiteral("undefined"));
        // 'none' is the fallback for a missing setting. Nothing waits between the send and this
        // call, so reading "yes" shows that the set ran before the get.
        const QVariantMap outcome = settle(QStringLiteral("lumo.call('Setting', 'get', 'sent', 'none')"));
        QCOMPARE(outcome.value("message").toString(), QStringLiteral("yes"));
    }

    // The typed sample page, compiled by the TypeScript compiler, runs against the real plugins.
    void typedSampleRuns() {
        const QString tsc = QStandardPaths::findExecutable(QStringLiteral("tsc"));
        // A missing compiler fails the case instead of skipping it.
        QVERIFY2(!tsc.isEmpty(), "tsc is missing: run scripts/install-deps.sh");
        QTemporaryDir out;
        const QString typed = TestApplication::fixturePath(QStringLiteral("typed"));
        QProcess compiler;
        // tsc reports type errors on standard output; merging the channels lets one readAll() show
        // them together with anything on standard error.
        compiler.setProcessChannelMode(QProcess::MergedChannels);
        compiler.start(tsc,
                       {QStringLiteral("--strict"), QStringLiteral("--target"), QStringLiteral("es2018"),
                        QStringLiteral("--lib"), QStringLiteral("es2018,dom"), QStringLiteral("--outDir"),
                        out.path(), QStringLiteral(LUMO_SOURCE_DIR "/core/js/lumo.d.ts"),
                        typed + QStringLiteral("/sample.ts")});
        // False if tsc could not start or ran past two minutes; the exit code means something only
        // once the process has finished.
        QVERIFY(compiler.waitForFinished(120000));
        QVERIFY2(compiler.exitCode() == 0, compiler.readAll().constData());
        // The page goes into the folder that received the compiled script. That folder is deleted
        // when "out" leaves scope, so all reads from the page have to happen inside this function.
        QVERIFY(
            QFile::copy(typed + QStringLiteral("/sample.html"), out.filePath(QStringLiteral("sample.html"))));

        // Pushed as a full file URL, since the temporary folder lies outside the application's own
        // pages.
        harness_->push(QUrl::fromLocalFile(out.filePath(QStringLiteral("sample.html"))).toString());
        LumoViewController *page = harness_->currentPage();
        QVERIFY2(harness_->waitFor(page, "window.typedOutcome !== undefined", 10000),
                 qPrintable(harness_->log().join('\n')));
        const QVariantMap outcome = harness_->run(page, "window.typedOutcome").toMap();
        // When the sample did not reach its end, the text it stored under "failed" becomes the
        // failure message.
        QVERIFY2(outcome.value("done").toBool(), qPrintable(outcome.value("failed").toString()));
        // Only the ending is fixed, because the temporary folder has a different name in each run.
        QVERIFY(outcome.value("uri").toString().endsWith(QLatin1String("/sample.html")));
        QCOMPARE(outcome.value("stored").toString(), QStringLiteral("OK"));
        QCOMPARE(outcome.value("answer").toInt(), 42);
        QCOMPARE(outcome.value("settingsKind").toString(), QStringLiteral("array"));
        QCOMPARE(outcome.value("rejectedStatus").toInt(), 9);
        QCOMPARE(outcome.value("rejectedName").toString(), QStringLiteral("LumoError"));
    }
};

LUMO_TEST_MAIN(PagePromisesE2eTest)
#include "tst_page_promises_e2e.moc"
