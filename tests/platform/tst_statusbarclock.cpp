// The status bar's clock turns over on the minute boundary of the system clock, whenever it was made.
#include "platform/views/StatusBarClock.h"

#include <QTest>

class StatusBarClockTest : public QObject {
    Q_OBJECT

private slots:
    void nextTickIsTheNextMinuteBoundary_data() {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("ms");
        QTest::newRow("on the boundary: a full minute") << QTime(12, 0, 0, 0) << 60000;
        QTest::newRow("just after it") << QTime(12, 0, 0, 1) << 59999;
        QTest::newRow("a moment before the next") << QTime(12, 0, 59, 999) << 1;
        QTest::newRow("seconds into the minute") << QTime(8, 41, 7, 250) << 52750;
        QTest::newRow("before midnight") << QTime(23, 59, 30, 0) << 30000;
    }
    void nextTickIsTheNextMinuteBoundary() {
        QFETCH(QTime, now);
        QFETCH(int, ms);
        QCOMPARE(StatusBarClock::msUntilNextMinute(now), ms);
    }

    void showsHoursAndMinutes_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("morning, last second of the minute") << QTime(9, 5, 59, 999) << "09:05";
        QTest::newRow("afternoon") << QTime(15, 30, 0) << "15:30";
        QTest::newRow("midnight") << QTime(0, 0, 0) << "00:00";
    }
    void showsHoursAndMinutes() {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(StatusBarClock::textAt(time), text);
    }

    void aClockMadeMidMinuteWaitsForTheBoundary() {
        // Made at some second of the minute, the clock is due at the boundary, not a fixed period
        // after it was made.
        const StatusBarClock clock;
        const QTime now = QTime::currentTime();
        const int due = clock.msUntilNextTick();
        QVERIFY(due > 0 && due <= 60000);
        // Both count to the same boundary, or to neighbouring ones when the minute turned between.
        const int apart = (due - StatusBarClock::msUntilNextMinute(now) + 60000) % 60000;
        QVERIFY2(apart <= 100 || apart >= 60000 - 100, qPrintable(QString::number(apart)));
        QVERIFY(clock.text() == StatusBarClock::textAt(now) ||
                clock.text() == StatusBarClock::textAt(now.addSecs(-1)));
    }
};

QTEST_GUILESS_MAIN(StatusBarClockTest)
#include "tst_statusbarclock.moc"
