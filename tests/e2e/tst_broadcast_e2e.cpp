// The broadcast plugin through the real bridge: pages register receivers, and notifications
// posted anywhere in the process call their nativeCallback(name, data).
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "core/JsonText.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/NotificationCenter.h"
#include "core/WebView.h"

#include <QDateTime>
#include <QThread>

namespace {

QString receiverPage() {
    return QUrl::fromLocalFile(TestApplication::fixturePath(QStringLiteral("broadcast/receiver.html")))
        .toString();
}

} // namespace

// Each test runs on its own harness: page(0) is the receiver page init() opens, and a page added
// by push() becomes page(1). What a page has heard is read back from its window.heard array.
class BroadcastE2eTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageHarness> harness_;

    LumoViewController *page(int index) const { return harness_->page(index); }

    // Sends a receiver action (they answer nothing), then waits until the bridge has run it.
    void exec(LumoViewController *in, const QString &action, const QString &argsJson) {
        // The action lands inside single quotes and the arguments land as a bare script
        // expression, so argsJson must be valid JSON. The two-argument arg() fills both places in
        // one pass, which keeps a %1 inside a registered name as plain text.
        harness_->run(in, QStringLiteral("lumo.exec('BroadCast', '%1', %2)").arg(action, argsJson));
        // A failing QVERIFY in a helper returns from the helper alone; the test that called it
        // goes on with the failure recorded.
        QVERIFY(harness_->call(in, "Test", "echo", "[0]").value("done").toBool());
    }
    // Writing the name as JSON carries quotes and line breaks intact through the script text:
    // twice becomes ["twice"].
    void registerName(LumoViewController *in, const QString &name) {
        exec(in, "registerReceiver", "[" + *JsonText::write(name) + "]");
    }
    QVariantList heard(LumoViewController *in) { return harness_->run(in, "window.heard").toList(); }
    // Waits for the count, then for the answer to a call made after it, before which extra calls
    // would have come.
    bool hears(LumoViewController *in, int count) {
        // The count is the total since the page loaded, as window.heard is not emptied between
        // checks. Waiting with >= lets an overshoot through to the exact comparison at the end:
        // with 3 calls heard and 2 asked for, the wait succeeds and the result is false.
        if (!harness_->waitFor(in, QStringLiteral("window.heard.length >= %1").arg(count)))
            return count == 0 && heard(in).isEmpty();
        if (!harness_->call(in, QStringLiteral("Test"), QStringLiteral("echo"), QStringLiteral("[0]"))
                 .value(QStringLiteral("done"))
                 .toBool())
            return false;
        return heard(in).size() == count;
    }
    // Mirrors one entry of window.heard: the name, then the data as the JSON text the page was
    // given, not as an object.
    static QVariantList call(const QString &name, const QString &data) { return {name, data}; }

private slots:
    // Qt Test runs init and cleanup around each data row too, so window.heard starts empty for
    // every row.
    void init() { harness_ = std::make_unique<PageHarness>(receiverPage()); }
    void cleanup() { harness_.reset(); }

    void pageReceivesBothTextsUnchanged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("data"); // invalid: no data
        QTest::addColumn<QString>("dataText");
        QTest::newRow("no data") << "zkAppAccessTokenExpired" << QVariant() << "(null)";
        QTest::newRow("one text key and a number")
            << "counter" << QVariant(QVariantMap{{"n", 5}}) << R"({"n":5})";
        // A date inside the map keeps the user info from being written as JSON, so the page is
        // expected to get the same text as for no data.
        QTest::newRow("data that is no JSON")
            << "timed" << QVariant(QVariantMap{{"at", QDateTime::currentDateTime()}}) << "(null)";
        // Each piece can break script text in its own way: a quote after a backslash defeats
        // escaping that handles quotes alone, U+2028 and U+2029 ended a line in older JavaScript
        // strings, and %1 would be replaced by a later arg().
        const QString tricky = QStringLiteral("it's \"q\" \\ \\' \n\r\u2028\u2029 中文 </script> %1 ${x}");
        QTest::newRow("quotes, backslashes, line breaks, non-ASCII")
            << tricky << QVariant(QVariantMap{{"text", tricky}, {"list", QVariantList{tricky, 1.5}}})
            << *JsonText::write(QVariantMap{{"text", tricky}, {"list", QVariantList{tricky, 1.5}}});
    }
    void pageReceivesBothTextsUnchanged() {
        QFETCH(QString, name);
        QFETCH(QVariant, data);
        QFETCH(QString, dataText);
        registerName(page(0), name);
        // An invalid variant becomes no user info, which differs from an empty map.
        const std::optional<QVariantMap> userInfo =
            data.isValid() ? std::optional(data.toMap()) : std::nullopt;
        NotificationCenter::defaultCenter().post(name, QStringLiteral("sender is ignored"), userInfo);
        QVERIFY(hears(page(0), 1));
        QCOMPARE(heard(page(0)).first().toList(), call(name, dataText));
    }

    // One post reaches both registrations of "twice", giving 2. After the removal, posting "twice"
    // adds nothing and "other" adds 1, giving 3; had one of the duplicates stayed, the count would
    // be 4.
    void duplicateRegistrationCallsTwiceAndOneRemoveStopsBoth() {
        registerName(page(0), "twice");
        registerName(page(0), "twice");
        registerName(page(0), "other");
        NotificationCenter::defaultCenter().post("twice");
        QVERIFY(hears(page(0), 2));
        exec(page(0), "removeReceiver", R"(["twice"])");
        // Removing an unknown name must leave the other registrations alone, which the later call
        // for "other" shows.
        exec(page(0), "removeReceiver", R"(["never registered"])");
        NotificationCenter::defaultCenter().post("twice");
        NotificationCenter::defaultCenter().post("other");
        QVERIFY(hears(page(0), 3));
        QCOMPARE(heard(page(0)).last().toList(), call("other", "(null)"));
    }

    void eachPageIsCalledInItsOwnView() {
        harness_->push(receiverPage());
        LumoViewController *first = page(0);
        LumoViewController *second = page(1);
        registerName(first, "shared");
        registerName(second, "shared");
        registerName(second, "mine");
        NotificationCenter::defaultCenter().post("shared", {}, QVariantMap{{"k", "v"}});
        QVERIFY(hears(first, 1));
        QVERIFY(hears(second, 1));
        // Cleaning drops both names of the second page but not the first page's "shared": the
        // first count goes from 1 to 2 while the second stays at 1.
        exec(second, "cleanReceiver", "[]");
        NotificationCenter::defaultCenter().post("shared");
        NotificationCenter::defaultCenter().post("mine");
        QVERIFY(hears(first, 2));
        QVERIFY(hears(second, 1));
    }

    void broadcastFromAnotherThread() {
        registerName(page(0), "fromThread");
        QThread *poster = QThread::create([] {
            NotificationCenter::defaultCenter().post("fromThread", {}, QVariantMap{{"thread", true}});
        });
        poster->start();
        // wait() blocks this thread without running its event loop, so post() has to return
        // without needing this thread; the page is called later, while hears() waits.
        QVERIFY(poster->wait(5000));
        delete poster;
        QVERIFY(hears(page(0), 1));
        QCOMPARE(heard(page(0)).first().toList(), call("fromThread", R"({"thread":true})"));
    }

    void registrationsSurviveAReload() {
        registerName(page(0), "kept");
        // The marker lives on the old window object, so its absence proves a new document.
        // Checking readyState alone could pass on the old page before the reload begins.
        harness_->run(page(0), "window.marker = 1; location.reload()");
        QVERIFY(
            harness_->waitFor(page(0), "window.marker === undefined && document.readyState === 'complete'"));
        NotificationCenter::defaultCenter().post("kept");
        // The reload also emptied window.heard, so the expected count is 1, reached without
        // registering again.
        QVERIFY(hears(page(0), 1));
    }

    void broadcastsAfterThePageWentAreDropped() {
        harness_->push(receiverPage());
        registerName(page(1), "late");
        registerName(page(0), "late");
        // Posted while the page is leaving, and again after it has gone.
        harness_->core()->pop(std::nullopt);
        NotificationCenter::defaultCenter().post("late");
        QTest::qWait(500);
        // Runs deletions still queued by deleteLater(), so that the second post comes after them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NotificationCenter::defaultCenter().post("late");
        // The page underneath hears both posts, which shows they were sent; the popped page must
        // simply not disturb them.
        QVERIFY(hears(page(0), 2));
    }
};

LUMO_TEST_MAIN(BroadcastE2eTest)
#include "tst_broadcast_e2e.moc"
