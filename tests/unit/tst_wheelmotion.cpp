// How a wheel moves under the mouse, without a window: a drag moves it by the distance dragged
// however coarse the moves, a flick keeps its speed and glides on, a tap turns a row to the line.
#include <QtTest>

#include "plugins/pickers/WheelMotion.h"

#include <cmath>

namespace {

constexpr qreal rowHeight = 43;
constexpr qreal lineY = 2.5 * rowHeight; // the middle of five rows

WheelMotion wheel(int rows, int startRow) {
    WheelMotion motion;
    motion.setRowCount(rows);
    motion.setRowHeight(rowHeight);
    motion.setDragThreshold(10);
    motion.setCurrentRow(startRow);
    return motion;
}

// Drags from the line by `distance` points (positive: down) in `steps` equal moves `stepMs` apart,
// waits `holdMs`, releases.
WheelMotion::Rest drag(WheelMotion &motion, qreal distance, int steps, int stepMs, int holdMs) {
    qint64 ms = 1000;
    motion.press(lineY, ms);
    for (int step = 1; step <= steps; ++step)
        motion.move(lineY + distance * step / steps, ms += stepMs);
    return motion.release(lineY + distance, ms + holdMs, lineY);
}

} // namespace

class WheelMotionTest : public QObject {
    Q_OBJECT

private slots:
    void dragMovesByTheDistanceDragged_data() {
        QTest::addColumn<qreal>("distance");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("restRow");
        QTest::newRow("two rows up in fine moves") << -86.0 << 20 << 5 << 7;
        QTest::newRow("two rows up in one coarse move") << -86.0 << 1 << 5 << 7;
        QTest::newRow("two rows down in three moves") << 86.0 << 3 << 5 << 3;
        QTest::newRow("one row up") << -43.0 << 10 << 0 << 1;
        QTest::newRow("past half a row snaps on") << -25.0 << 5 << 4 << 5;
        QTest::newRow("short of half a row snaps back") << -18.0 << 5 << 4 << 4;
        QTest::newRow("within the drag threshold: a tap on the line") << -8.0 << 2 << 4 << 4;
        QTest::newRow("six rows in one drag") << -258.0 << 30 << 0 << 6;
        QTest::newRow("stops at the last row") << -300.0 << 30 << 10 << 11;
        QTest::newRow("stops at the first row") << 300.0 << 30 << 2 << 0;
    }
    void dragMovesByTheDistanceDragged() {
        QFETCH(qreal, distance);
        QFETCH(int, steps);
        QFETCH(int, startRow);
        QFETCH(int, restRow);
        WheelMotion motion = wheel(12, startRow);
        // A pause before the release: no flick.
        const WheelMotion::Rest rest = drag(motion, distance, steps, 16, 300);
        QCOMPARE(rest.row, restRow);
        if (std::abs(distance) > 10) // past the threshold the wheel followed the whole way
            QCOMPARE(motion.position(), std::clamp(startRow - distance / rowHeight, 0.0, 11.0));
        QVERIFY(rest.durationMs <= WheelMotion::settleMs);
    }

    void flickKeepsItsMomentum_data() {
        QTest::addColumn<qreal>("distance");
        QTest::addColumn<int>("stepMs");
        QTest::newRow("slow flick up") << -86.0 << 16;
        QTest::newRow("fast flick up") << -86.0 << 5;
        QTest::newRow("fast flick down") << 86.0 << 5;
    }
    void flickKeepsItsMomentum() {
        QFETCH(qreal, distance);
        QFETCH(int, stepMs);
        WheelMotion motion = wheel(1000, 500);
        const WheelMotion::Rest rest = drag(motion, distance, 4, stepMs, 0);
        const qreal speed = std::min(std::abs(distance) * 1000 / (4 * stepMs), WheelMotion::maximumSpeed);
        // It glides on as far as the speed carries it at the steady slowing down, to the nearest row.
        const qreal glide = speed * speed / (2 * WheelMotion::deceleration) / rowHeight;
        const qreal direction = distance < 0 ? 1 : -1;
        QCOMPARE(rest.row, int(std::lround(500 - distance / rowHeight + direction * glide)));
        QVERIFY(std::abs(rest.row - 500) > 2);
        // The glide starts at the drag's speed: an ease-out over 2d/v.
        const qreal rowsToGo = std::abs(rest.row - motion.position());
        QCOMPARE(rest.durationMs, int(std::lround(2000 * rowsToGo / (speed / rowHeight))));
    }

    void tapTurnsTheRowToTheLine_data() {
        QTest::addColumn<qreal>("tapY");
        QTest::addColumn<int>("restRow");
        QTest::newRow("on the line") << lineY << 6;
        QTest::newRow("one row below") << lineY + rowHeight << 7;
        QTest::newRow("two rows above") << lineY - 2 * rowHeight << 4;
    }
    void tapTurnsTheRowToTheLine() {
        QFETCH(qreal, tapY);
        QFETCH(int, restRow);
        WheelMotion motion = wheel(12, 6);
        motion.press(tapY, 0);
        QCOMPARE(motion.release(tapY, 80, lineY).row, restRow);
    }

    void scrollTurnsWholeRows() {
        WheelMotion motion = wheel(12, 0);
        QCOMPARE(motion.scroll(1).row, 1);
        QCOMPARE(motion.scroll(-1).row, 0);
        motion.setCurrentRow(11);
        QCOMPARE(motion.scroll(3).row, 11);
    }

    void fewerRowsKeepThePositionWithinThem() {
        WheelMotion motion = wheel(31, 30);
        motion.setRowCount(28);
        QCOMPARE(motion.currentRow(), 27);
        motion.setRowCount(0);
        QCOMPARE(motion.currentRow(), 0);
    }
};

QTEST_GUILESS_MAIN(WheelMotionTest)
#include "tst_wheelmotion.moc"
