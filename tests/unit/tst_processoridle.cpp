// When the machine's processors have time to spare for work that may wait (the spare web view).
#include "core/ProcessorIdle.h"

#include <QObject>
#include <QTest>

class ProcessorIdleTest : public QObject {
    Q_OBJECT

private slots:
    void parse() {
        const ProcessorIdle::Times times =
            ProcessorIdle::parse("cpu  100 5 50 800 20 1 2 3 40 0\ncpu0 50 2 25 400 10 0 1 1 20 0\n"
                                 "cpu1 50 3 25 400 10 1 1 2 20 0\nintr 12345\nctxt 99\n");
        QCOMPARE(times.processors, 2);
        QCOMPARE(times.idle, 820u);  // idle and waiting for the disk
        QCOMPARE(times.total, 981u); // guest time is already in user time
        QCOMPARE(ProcessorIdle::parse("intr 1\n").processors, 0);
        QCOMPARE(ProcessorIdle::parse("").total, 0u);
    }
    void spareProcessor_data() {
        QTest::addColumn<quint64>("idleTicks");
        QTest::addColumn<quint64>("allTicks");
        QTest::addColumn<int>("processors");
        QTest::addColumn<bool>("spare");
        QTest::newRow("two of four idle") << quint64(20) << quint64(40) << 4 << true;
        QTest::newRow("exactly one of four") << quint64(10) << quint64(40) << 4 << true;
        QTest::newRow("less than one of four") << quint64(9) << quint64(40) << 4 << false;
        QTest::newRow("one of two busy") << quint64(10) << quint64(20) << 2 << true;
        QTest::newRow("both of two busy") << quint64(2) << quint64(20) << 2 << false;
        QTest::newRow("no time passed") << quint64(0) << quint64(0) << 4 << false;
        QTest::newRow("unreadable statistics") << quint64(0) << quint64(10) << 0 << false;
    }
    void spareProcessor() {
        QFETCH(quint64, idleTicks);
        QFETCH(quint64, allTicks);
        QFETCH(int, processors);
        QFETCH(bool, spare);
        const ProcessorIdle::Times before{1000, 5000, processors};
        const ProcessorIdle::Times after{1000 + idleTicks, 5000 + allTicks, processors};
        QCOMPARE(ProcessorIdle::spareProcessor(before, after), spare);
    }
    // On a machine that stays busy too, the work runs by the longest wait.
    void runs() {
        int runs = 0;
        QObject context;
        ProcessorIdle::whenIdle(&context, [&runs] { ++runs; });
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, ProcessorIdle::longestWaitMs * 5);
    }
};

QTEST_GUILESS_MAIN(ProcessorIdleTest)
#include "tst_processoridle.moc"
