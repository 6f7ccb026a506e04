// Timed tasks: their schedule on the clock, the registry in the global variable store, and the
// page each run goes to.
#include "../support/FakeWebView.h"
#include "../support/TestApplication.h"
#include "core/ContainerViewController.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"

#include <QDateTime>

// Drives timed tasks the way a page does: start() and stop() build JSON arguments, command() sends
// them through the fake web view's bridge and unpacks the reply. Effects are then read from the
// scripts the fake recorded, the core's global variables and the collected log lines. The tasks
// run on the real clock, so cases wait with time limits and compare times with some slack. init()
// gives each case a new core with first_ as its only page, while the web view factory and the log
// sink are installed once, before it.
class TimeTaskTest : public QObject {
    Q_OBJECT

    std::shared_ptr<LumoCoreViewController> core_;
    // The page at the bottom of the stack. It is held here too, so cases can read its recorded
    // scripts whatever page is on top.
    PageInfoPtr first_;
    QStringList log_;
    int logSink_ = 0;

    static PageInfoPtr record(const QString &url) {
        auto page = std::make_shared<PageInfo>();
        page->url = url;
        page->vc = LumoViewController::create();
        return page;
    }
    // The cast is unchecked. It holds because initTestCase() installs a factory that makes every
    // web view a FakeWebView.
    static FakeWebView *fake(const PageInfoPtr &page) {
        return static_cast<FakeWebView *>(page->vc->webView());
    }

    // Sends one TimeTask command from the page and returns its answer's object.
    static QVariantMap command(const PageInfoPtr &page, const QString &action, const QString &argsJson) {
        // argsJson goes in as it is, so it must already be the text of a JSON array: taskStop with
        // ["t"] is sent as [["T","TimeTask","taskStop",["t"]]]. The two-argument arg() fills both
        // places in one pass, so a percent sign inside argsJson is left alone.
        const QString reply =
            fake(page)->injectBatch(QStringLiteral(R"([["T","TimeTask","%1",%2]])").arg(action, argsJson));
        // One call was sent, so exactly one result is expected. An unreadable reply turns into an
        // empty list and then an empty map, which equals no answer() and so fails the caller's
        // comparison.
        const QVariantList results = JsonText::read(reply).value_or(QVariant()).toList();
        if (results.size() != 1)
            return {};
        // Element 1 must be 1 for the call itself. A refused task passes this test too, because
        // its failure is told by "status" inside the object.
        const QVariantList result = results.first().toList();
        if (result.value(1).toInt() != 1)
            return {};
        // Element 2 is a string that itself holds JSON, hence the second read.
        return JsonText::read(result.value(2).toString()).value_or(QVariant()).toMap();
    }
    static QVariantMap start(const PageInfoPtr &page, const QString &id, int maxCount, int loopTime,
                             bool immediate, const QString &action) {
        const QVariantMap arguments{{"id", id},
                                    {"maxCount", maxCount},
                                    {"loopTime", loopTime},
                                    {"isImmediate", immediate},
                                    {"taskAction", action}};
        // taskStart takes one object as its only argument, while taskStop takes the bare id.
        return command(page, QStringLiteral("taskStart"),
                       QStringLiteral("[%1]").arg(JsonText::write(arguments).value_or(QString())));
    }
    static QVariantMap stop(const PageInfoPtr &page, const QString &id) {
        return command(page, QStringLiteral("taskStop"), QStringLiteral("[%1]").arg(JsonText::quote(id)));
    }
    // An empty desc stands for success, any other text for a failure with that text. Callers
    // compare the whole map, so a missing or additional key fails as well.
    static QVariantMap answer(const QString &id, const QString &desc) {
        return {{"id", id}, {"status", desc.isEmpty() ? "success" : "fail"}, {"desc", desc}};
    }
    // When the page ran the script, in ms after the start.
    static QList<qint64> runs(const PageInfoPtr &page, const QString &script, qint64 start) {
        // scripts and scriptTimes are read as parallel lists: entry i of one belongs to entry i of
        // the other. The start must come from the same clock as scriptTimes.
        QList<qint64> times;
        for (qsizetype i = 0; i < fake(page)->scripts.size(); ++i)
            if (fake(page)->scripts.at(i) == script)
                times << fake(page)->scriptTimes.at(i) - start;
        return times;
    }
    // Returns once a task started now has run once, 3 s later: timers come due in turn, so every
    // run due before then (each case's period is shorter) has happened.
    void afterOnePeriod() {
        // The count of 2 keeps the probe registered after its first run at 3 s, so the stop below
        // still finds it and answers success.
        QCOMPARE(start(first_, "probe", 2, 3000, false, "run:probe"), answer("probe", ""));
        QTRY_VERIFY_WITH_TIMEOUT(fake(first_)->scripts.contains("run:probe"), 20000);
        QCOMPARE(stop(first_, "probe"), answer("probe", ""));
    }
    // With the 1 s periods used here the windows of neighbouring runs do not overlap: a run due at
    // 1000 may come from 970 to 1700, the next from 1970. A skipped run therefore can't pass for a
    // late one.
    static bool near(qint64 actual, qint64 expected) {
        // Never early; late by a loaded machine's share at most.
        return actual >= expected - 30 && actual <= expected + 700;
    }
    PageInfoPtr pushPage(const QString &url) {
        const PageInfoPtr page = record(url);
        core_->push(page);
        return page;
    }

private slots:
    void initTestCase() {
        // Must be in place before init() creates the first page, or fake() would cast a web view
        // of another type.
        ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });
        logSink_ = Log::addSink([this](const Log::Entry &, const QString &line) { log_ << line; });
    }
    void init() {
        log_.clear();
        first_ = record(QStringLiteral("index.html"));
        core_ = LumoCoreViewController::initWithPageObj(first_, std::nullopt);
        core_->setViewControllers({first_->vc}, false);
        core_->view();
    }
    void cleanup() {
        core_.reset();
        first_.reset();
    }

    // Several tasks at once, each with its own script, so one wait covers the whole table.
    void schedules() {
        // The expected times are in ms after the first taskStart, one for each run.
        struct Case {
            QString id;
            int maxCount;
            int loopTime;
            bool immediate;
            QList<qint64> expected;
        };
        // The rows pin two rules. An immediate run counts towards maxCount, so 3 runs at 1000 ms
        // come at 0, 1000 and 2000. The period is cut to whole seconds, so 2500 becomes 2 s, and
        // 999 becomes 0, which leaves only the immediate run.
        const QList<Case> cases{
            {"three at 1, 2 and 3 s", 3, 1000, false, {1000, 2000, 3000}},
            {"immediate, then 1 and 2 s", 3, 1000, true, {0, 1000, 2000}},
            {"2500 ms counts as 2 s", 2, 2500, false, {2000, 4000}},
            {"one run, no timer: immediate only", 1, 1000, true, {0}},
            {"period below a second: immediate only", 3, 999, true, {0}},
            {"no count: nothing", 0, 1000, false, {}},
        };
        // Taken once before all starts, so the time the starts themselves take counts as lateness
        // within near().
        const qint64 begin = QDateTime::currentMSecsSinceEpoch();
        for (const Case &c : cases)
            QCOMPARE(start(first_, c.id, c.maxCount, c.loopTime, c.immediate, "run:" + c.id),
                     answer(c.id, ""));
        // The immediate runs come after taskStart has answered, not inside it.
        QVERIFY(!fake(first_)->scripts.join('\n').contains("run:"));
        // An empty store means that every task has ended and given up its entry. The longest row
        // ends at 4 s, half the limit.
        QTRY_VERIFY_WITH_TIMEOUT(core_->globalVariable().isEmpty(), 8000);
        afterOnePeriod(); // a run after the end would show by then
        for (const Case &c : cases) {
            const QList<qint64> times = runs(first_, "run:" + c.id, begin);
            // The sizes must agree before the loop below indexes the expected times with the
            // positions of the actual ones.
            QVERIFY2(times.size() == c.expected.size(), qPrintable(c.id));
            for (qsizetype i = 0; i < times.size(); ++i)
                QVERIFY2(near(times.at(i), c.expected.at(i)),
                         qPrintable(QStringLiteral("%1: run %2 at %3 ms").arg(c.id).arg(i).arg(times.at(i))));
            // Ended tasks free their ids.
            QCOMPARE(stop(first_, c.id), answer(c.id, "指定的任务不存在"));
        }
    }

    void takenIdsAreRefusedAndLeftAlone() {
        // Tasks are registered in the same store as ordinary variables, so a plain value can
        // occupy an id.
        core_->globalVariable().insert("SSO_ACCESSTOKEN", "token");
        QCOMPARE(start(first_, "t", 2, 1000, false, "run:t"), answer("t", ""));
        // Count, immediacy and script all differ from the running task's, so any part of this
        // start taking effect would show below.
        QCOMPARE(start(first_, "t", 5, 1000, true, "other"), answer("t", "已经存在该任务"));
        // This looks for a whole log line equal to the text, not a part of one.
        QVERIFY(log_.contains("已经存在该任务"));
        QCOMPARE(start(first_, "SSO_ACCESSTOKEN", 2, 1000, false, "x"),
                 answer("SSO_ACCESSTOKEN", "已经存在该任务"));
        // An ordinary variable is no task: it cannot be stopped and stays.
        QCOMPARE(stop(first_, "SSO_ACCESSTOKEN"), answer("SSO_ACCESSTOKEN", "指定的任务不存在"));
        QCOMPARE(core_->globalVariable().value("SSO_ACCESSTOKEN"), QVariant("token"));
        // The running task was not disturbed.
        QTRY_VERIFY_WITH_TIMEOUT(!core_->globalVariable().contains("t"), 5000);
        // Two runs is the first start's count; the refused one asked for five.
        QCOMPARE(fake(first_)->scripts.count("run:t"), 2);
        QVERIFY(!fake(first_)->scripts.contains("other"));
    }

    // Each row lacks one thing a start needs: an id, an id that is a string, a taskAction, or the
    // object itself.
    void badStartsFail_data() {
        QTest::addColumn<QString>("args");
        QTest::newRow("no id") << R"([{"taskAction":"x","maxCount":2,"loopTime":1000}])";
        QTest::newRow("numeric id") << R"([{"id":7,"taskAction":"x","maxCount":2,"loopTime":1000}])";
        QTest::newRow("no taskAction") << R"([{"id":"a","maxCount":2,"loopTime":1000}])";
        QTest::newRow("no object") << R"(["a"])";
    }
    void badStartsFail() {
        QFETCH(QString, args);
        const QVariantMap result = command(first_, "taskStart", args);
        QCOMPARE(result.value("status"), QVariant("fail"));
        QVERIFY(!result.value("desc").toString().isEmpty());
        // A failed start must leave no entry behind, or the id would count as taken.
        QVERIFY(core_->globalVariable().isEmpty());
    }

    void stopBeforeTheEndEndsEveryRun() {
        QCOMPARE(start(first_, "s", 3, 1000, false, "run:s"), answer("s", ""));
        QTRY_COMPARE_WITH_TIMEOUT(fake(first_)->scripts.count("run:s"), 1, 3000);
        QCOMPARE(stop(first_, "s"), answer("s", ""));
        // Checked without waiting: the entry has to be gone by the time taskStop has answered.
        QVERIFY(!core_->globalVariable().contains("s"));
        afterOnePeriod(); // past the second run and the end
        QCOMPARE(fake(first_)->scripts.count("run:s"), 1);
        QCOMPARE(stop(first_, "s"), answer("s", "指定的任务不存在"));
    }

    void runsGoToThePageOnTop() {
        // Runs are due at 1, 2 and 3 s. The push below falls between the first and second, the pop
        // between the second and third.
        QCOMPARE(start(first_, "m", 3, 1000, false, "run:m"), answer("m", ""));
        QTRY_COMPARE_WITH_TIMEOUT(fake(first_)->scripts.count("run:m"), 1, 3000);
        const PageInfoPtr second = pushPage("second.html");
        QTRY_COMPARE_WITH_TIMEOUT(fake(second)->scripts.count("run:m"), 1, 3000);
        core_->pop(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(fake(first_)->scripts.count("run:m"), 2, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!core_->globalVariable().contains("m"), 3000);
        // Two runs on the first page and one here make up the count of 3, so no run was lost or
        // doubled by the page changes.
        QCOMPARE(fake(second)->scripts.count("run:m"), 1);
    }

    void aTaskOutlivesThePageThatStartedIt() {
        // Not const, because the case must drop its own reference before the page can go away.
        PageInfoPtr second = pushPage("second.html");
        QCOMPARE(start(second, "c", 2, 1000, false, "run:c"), answer("c", ""));
        core_->pop(std::nullopt);
        const std::weak_ptr<LumoViewController> closed = second->vc;
        second.reset();
        // The weak pointer shows that nothing holds the starting page any longer, the task
        // included. The release may come some time after pop(), hence the wait.
        QTRY_VERIFY(closed.expired());
        // The count of 2 covers the task's whole schedule, so every run went to the page left on
        // top.
        QTRY_COMPARE_WITH_TIMEOUT(fake(first_)->scripts.count("run:c"), 2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!core_->globalVariable().contains("c"), 3000);
    }
};

LUMO_TEST_MAIN(TimeTaskTest)
#include "tst_timetask.moc"
