// Command dispatch, result encoding and plugin instances, with a fake web view.
#include "../support/FakeWebView.h"
#include "../support/TestApplication.h"
#include "../support/TestPlugin.h"
#include "core/CommandBridge.h"
#include "core/ContainerViewController.h"
#include "core/Log.h"
#include "core/LumoViewController.h"

#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>

// Drives the command bridge from the page's side: a batch of commands goes in as JSON through the
// fake web view, and the tests compare the JSON that comes back. Results ready at once are the
// return value of injectBatch(); later ones show up in the fake's deliveries once the event loop
// runs. Most tests build a fresh page, so plugin instances and pending results do not leak from
// one to the next. What the bridge logs gathers in log_, which is emptied before each test and
// data row. The web view factory must be set before the first page is made.
class BridgeTest : public QObject {
    Q_OBJECT

    QStringList log_;

    int logSink_ = 0;

    // view() is called for its effect alone: the page's web view has to be there before fake()
    // asks for it.
    std::shared_ptr<LumoViewController> newPage() {
        auto page = LumoViewController::create();
        page->view();
        return page;
    }
    // The unchecked cast holds only for pages made after initTestCase() has set the factory, which
    // makes every web view a FakeWebView.
    static FakeWebView *fake(const std::shared_ptr<LumoViewController> &page) {
        return static_cast<FakeWebView *>(page->webView());
    }
    // Looks for a part of a line, so a test can name the telling words and leave out whatever the
    // log puts around them.
    bool logged(const QString &text) const {
        return std::any_of(log_.begin(), log_.end(),
                           [&](const QString &line) { return line.contains(text); });
    }

private slots:
    void initTestCase() {
        ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });
        // The sink keeps the finished line and ignores the entry, since the tests look at the text
        // alone.
        logSink_ = Log::addSink([this](const Log::Entry &, const QString &line) { log_ << line; });
    }
    // Qt Test calls this before each data row too, so a line logged by one row cannot satisfy the
    // next.
    void init() { log_.clear(); }

    void resultEncoding_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("reply");
        // The batch becomes [["T1","Test","echo",["hi"]]]. An answer has four places: callback id,
        // status, message and a last number, which is 0 throughout these tests.
        QTest::newRow("text") << R"(["hi"])"
                              << "echo"
                              << R"([["T1",1,"hi",0]])";
        // (Plain literals: a raw string holding \" confuses moc.)
        QTest::newRow("JSON-looking text stays a string") << "[\"{\\\"a\\\":1}\"]"
                                                          << "echo"
                                                          << "[[\"T1\",1,\"{\\\"a\\\":1}\",0]]";
        // Nested values must come back as JSON values, not as a string that holds JSON; the row
        // above is the opposite case.
        QTest::newRow("map") << R"([{"a":[1,true]}])"
                             << "echo"
                             << R"([["T1",1,{"a":[1,true]},0]])";
        QTest::newRow("list") << R"([[1,"x"]])"
                              << "echo"
                              << R"([["T1",1,[1,"x"],0]])";
        QTest::newRow("boolean") << R"([false])"
                                 << "echo"
                                 << R"([["T1",1,false,0]])";
        QTest::newRow("double") << R"([2.5])"
                                << "echo"
                                << R"([["T1",1,2.5,0]])";
        // A missing message is written as null, so the entry keeps its four places and the last
        // one does not move.
        QTest::newRow("no message") << R"([])"
                                    << "echo"
                                    << R"([["T1",1,null,0]])";
        QTest::newRow("slash and non-ASCII as they are") << R"(["a/b 中"])"
                                                         << "echo"
                                                         << R"([["T1",1,"a/b 中",0]])";
        // With no message of its own, a result takes the text of its status: status 1 gives "OK".
        QTest::newRow("status only carries its text") << R"([])"
                                                      << "okStatusOnly"
                                                      << R"([["T1",1,"OK",0]])";
        QTest::newRow("error") << R"(["bad"])"
                               << "fail"
                               << R"([["T1",9,"bad",0]])";
        // The expected reply is an empty string, not an empty array: with nothing to deliver there
        // is no script.
        QTest::newRow("INVALID is never delivered") << R"([])"
                                                    << "answerInvalid"
                                                    << "";
    }
    void resultEncoding() {
        QFETCH(QString, args);
        QFETCH(QString, action);
        QFETCH(QString, reply);
        auto page = newPage();
        // Both places are filled in one arg() call, so a % inside the arguments would not be taken
        // for a place marker. The arguments go in without quotes because they are already a JSON
        // array.
        QCOMPARE(fake(page)->injectBatch(QStringLiteral(R"([["T1","Test","%1",%2]])").arg(action, args)),
                 reply);
    }

    // A status travels as a bare number, so the C++ enum, its texts and the page's list must agree
    // on the order. Moving an entry in one of them alone fails here.
    void statusTexts() {
        const QStringList expected = {
            "No result",     "OK",       "Class not found", "Illegal access", "Instantiation error",
            "Malformed url", "IO error", "Invalid action",  "JSON error",     "Error"};
        // The position in the list is the status number: 1 is "OK", 7 "Invalid action", 9 "Error".
        for (int status = 0; status < expected.size(); ++status)
            QCOMPARE(PluginResult::statusText(PluginResult::Status(status)), expected[status]);
        // The page's copy, which a LumoError's statusText comes from.
        QFile bridge(QStringLiteral(LUMO_SOURCE_DIR "/core/js/bridge.js"));
        QVERIFY(bridge.open(QIODevice::ReadOnly));
        // Finds the list by its spelling in the script: the name, one space on each side of the
        // equals sign, then everything up to the first closing bracket. It may run over several
        // lines, but an entry must not contain that bracket.
        const QRegularExpression list(QStringLiteral(R"(STATUS_TEXTS = \[([^\]]*)\])"));
        const QRegularExpressionMatch found = list.match(QString::fromUtf8(bridge.readAll()));
        QVERIFY(found.hasMatch());
        QStringList pageTexts;
        // Only texts in single quotes are picked up; an entry quoted otherwise would be missed and
        // the comparison would fail.
        for (const QRegularExpressionMatch &text :
             QRegularExpression(QStringLiteral("'([^']*)'")).globalMatch(found.captured(1)))
            pageTexts << text.captured(1);
        QCOMPARE(pageTexts, expected);
    }

    void commandsRunInOrderAndServiceNamesIgnoreCase() {
        auto page = newPage();
        // The three spellings of the service all reach the same plugin. The middle command has
        // null for its callback id, so it gets no entry in the reply, and messages 1 and 3 stand
        // in the order sent.
        const QString reply = fake(page)->injectBatch(
            R"([["A","test","echo",[1]],[null,"Test","echo",[2]],["C","TEST","echo",[3]]])");
        QCOMPARE(reply, QStringLiteral(R"([["A",1,1,0],["C",1,3,0]])"));
    }

    void badInputIsLoggedAndDropped_data() {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("reply");
        // Two ways for the whole batch to be refused: text that does not parse, and valid JSON
        // whose outermost value is an object.
        QTest::newRow("not JSON") << "[["
                                  << "not a JSON array"
                                  << "";
        QTest::newRow("not an array") << R"({"a":1})"
                                      << "not a JSON array"
                                      << "";
        // One bad command costs only itself: "X" has two parts instead of four or five, and "B"
        // after it still answers.
        QTest::newRow("short command, next still runs") << R"([["X","Test"],["B","Test","echo",["ok"]]])"
                                                        << "not an array of four or five"
                                                        << R"([["B",1,"ok",0]])";
        // The first command has a number for its callback id, the second a 7 where the argument
        // array belongs. Only "C" is well formed and answers.
        QTest::newRow("wrong kinds, next still runs")
            << R"([[1,"Test","echo",[]],["B","Test","echo",7],["C","Test","echo",["ok"]]])"
            << "wrong kinds"
            << R"([["C",1,"ok",0]])";
        // A null service passes the check of kinds and is reported as a missing name instead; the
        // empty action in the next row ends the same way.
        QTest::newRow("no service") << R"([["A",null,"echo",[]]])"
                                    << "ERROR: Classname and/or methodName not found for command."
                                    << "";
        QTest::newRow("no action") << R"([["A","Test","",[]]])"
                                   << "ERROR: Classname and/or methodName not found for command."
                                   << "";
        // The command has a callback id, yet the reply stays empty: without the fifth part a
        // failed lookup is only logged.
        QTest::newRow("unmapped service") << R"([["A","Nowhere","echo",[]]])"
                                          << "ERROR: Service 'Nowhere' is not mapped"
                                          << "";
        // The service is mapped, but to a class that cannot be found, so the log names the class
        // rather than the service.
        QTest::newRow("mapped class that does not exist")
            << R"([["A","Missing","echo",[]]])"
            << "ERROR: Plugin class 'NoSuchPluginClass' does not exist."
            << "";
        QTest::newRow("missing action") << R"([["A","Test","nope",[]]])"
                                        << "ERROR: Method 'nope:' not defined in Plugin 'Test'"
                                        << "";
        // deleteLater is a slot of QObject itself, so a lookup by bare name could find it and let
        // a page destroy a plugin. It has to be reported like an action that does not exist.
        QTest::newRow("operations that are no actions are not reachable")
            << R"([["A","Test","deleteLater",[]]])"
            << "ERROR: Method 'deleteLater:' not defined in Plugin 'Test'"
            << "";
    }
    void badInputIsLoggedAndDropped() {
        QFETCH(QString, batch);
        QFETCH(QString, logLine);
        QFETCH(QString, reply);
        auto page = newPage();
        QCOMPARE(fake(page)->injectBatch(batch), reply);
        // On failure the whole captured log is printed, which shows what was logged instead.
        QVERIFY2(logged(logLine), qPrintable(log_.join('\n')));
    }

    // The Promise form marks its commands; only those hear that nothing took them.
    void awaitedCommandsThatReachNothingAreAnswered_data() {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("reply");
        // The fifth part, true, marks a command whose sender waits. It gets status 2, "Class not
        // found", where the unmarked form gets silence.
        QTest::newRow("unmapped service") << R"([["A","Nowhere","echo",[],true]])"
                                          << R"([["A",2,"No plugin class for service 'Nowhere'",0]])";
        // The answer names the service and not the class behind it, unlike the log line for the
        // same case.
        QTest::newRow("mapped class that does not exist")
            << R"([["A","Missing","echo",[],true]])"
            << R"([["A",2,"No plugin class for service 'Missing'",0]])";
        // Here the service was found and only the action was not, hence status 7, "Invalid
        // action".
        QTest::newRow("missing action") << R"([["A","Test","nope",[],true]])"
                                        << R"([["A",7,"Method 'nope:' not defined in Plugin 'Test'",0]])";
        QTest::newRow("routed command answers as usual") << R"([["A","Test","echo",["x"],true]])"
                                                         << R"([["A",1,"x",0]])";
        QTest::newRow("unmarked command stays silent") << R"([["A","Test","nope",[],false]])"
                                                       << "";
        // The number 1 is not read as true: the whole command is dropped, so even an action that
        // exists gives no answer.
        QTest::newRow("mark that is no boolean drops the command") << R"([["A","Test","echo",["x"],1]])"
                                                                   << "";
    }
    void awaitedCommandsThatReachNothingAreAnswered() {
        QFETCH(QString, batch);
        QFETCH(QString, reply);
        auto page = newPage();
        QCOMPARE(fake(page)->injectBatch(batch), reply);
    }

    void eachPageHasItsOwnInstances() {
        auto first = newPage();
        auto second = newPage();
        // The same callback id is used throughout, so the replies can differ only in the message,
        // which tells one plugin instance from another.
        const QString batch = R"([["I","Test","instance",[]]])";
        const QString a1 = fake(first)->injectBatch(batch);
        const QString a2 = fake(first)->injectBatch(batch);
        const QString b = fake(second)->injectBatch(batch);
        // Equal replies show that the page keeps its plugin between batches instead of making one
        // per command.
        QCOMPARE(a1, a2);
        QVERIFY(a1 != b);
    }

    void laterResultsAreBatchedIntoOneScriptPerTurn() {
        auto page = newPage();
        fake(page)->injectBatch(R"([["A","Test","later",["x",0]],["B","Test","later",["y",0]]])");
        // Waits by running the event loop, without which the delayed answers could not arrive. One
        // delivery must hold both entries, in the order of their commands.
        QTRY_COMPARE(fake(page)->deliveries.size(), 1);
        QCOMPARE(fake(page)->deliveries.first(), QStringLiteral(R"([["A",1,"x",0],["B",1,"y",0]])"));
    }

    void resultFromAnotherThreadArrivesOnTheMainThread() {
        auto page = newPage();
        // The empty reply shows that the thread's result is not part of the synchronous answer; it
        // has to come through the event loop.
        QCOMPARE(fake(page)->injectBatch(R"([["A","Test","fromThread",["bg"]]])"), QString());
        QTRY_COMPARE(fake(page)->deliveries.size(), 1);
        QCOMPARE(fake(page)->deliveries.first(), QStringLiteral(R"([["A",1,"bg",0]])"));
    }

    void resultsForAGonePageAreDropped() {
        auto page = newPage();
        fake(page)->injectBatch(R"([["A","Test","later",["x",30]],["B","Test","fromThread",["y"]]])");
        // Lets go of the page while one answer is still 30 ms away and another may be in the
        // making on a thread.
        page.reset();
        // Nor do they reach the page made next: its own later answer comes after theirs were due.
        auto next = newPage();
        // The thread's work must be over before the wait below, or a stray result could come too
        // late to be noticed.
        QThreadPool::globalInstance()->waitForDone();
        fake(next)->injectBatch(R"([["C","Test","later",["z",60]]])");
        QTRY_COMPARE(fake(next)->deliveries.size(), 1);
        QCOMPARE(fake(next)->deliveries.first(), QStringLiteral(R"([["C",1,"z",0]])"));
    }

    void aPageLoadForgetsResultsNotYetDelivered() {
        auto page = newPage();
        // Sent outside any batch, the result has to wait for a later turn of the event loop. None
        // runs before the reload, so it is still pending when the page is replaced.
        page->bridge()->sendResult(PluginResult::withStatus(PluginResult::OK), QStringLiteral("A"));
        fake(page)->reload();
        fake(page)->injectBatch(R"([["B","Test","later",["y",0]]])");
        QTRY_COMPARE(fake(page)->deliveries.size(), 1);
        // Had "A" outlived the reload, it would stand in this first delivery or have made one of
        // its own.
        QCOMPARE(fake(page)->deliveries.first(), QStringLiteral(R"([["B",1,"y",0]])"));
    }
};

// The test class is declared in a .cpp file, so the moc output included below is what supplies its
// meta-object code.
LUMO_TEST_MAIN(BridgeTest)
#include "tst_bridge.moc"
