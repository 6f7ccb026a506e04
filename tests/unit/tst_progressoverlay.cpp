// The progress overlay: its layout as a table, and which taps, wheel turns and touches reach the
// view below while it shows.
#include "../support/TestApplication.h"
#include "platform/views/QuickEngine.h"
#include "plugins/app/ProgressOverlay.h"
#include "plugins/app/ProgressOverlayLayout.h"

#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Details text that wraps in lines of the given height: as many lines as its natural width needs.
std::function<QSizeF(qreal)> wrappingDetails(qreal naturalWidth, qreal lineHeight) {
    // No details means an empty std::function, not one that returns an empty size. Rows with width
    // 0 therefore also cover a layout that has nothing to call.
    if (naturalWidth <= 0)
        return {};
    // The numbers are captured by value because the function is called after this helper has
    // returned.
    return [naturalWidth, lineHeight](qreal maxWidth) {
        const qreal lines = std::ceil(naturalWidth / maxWidth);
        return QSizeF(std::min(naturalWidth, maxWidth), lines * lineHeight);
    };
}

// The view below the overlay: counts what reaches it.
class Recorder : public QQuickItem {
public:
    Recorder() {
        // A QQuickItem accepts neither mouse buttons nor touches by default, so without these two
        // calls the counters would stay at zero even with nothing in the way.
        setAcceptedMouseButtons(Qt::LeftButton);
        setAcceptTouchEvents(true);
    }
    int presses = 0;
    int wheels = 0;
    int touches = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override {
        ++presses;
        event->accept();
    }
    void wheelEvent(QWheelEvent *event) override {
        ++wheels;
        event->accept();
    }
    void touchEvent(QTouchEvent *event) override {
        // One tap sends a begin and an end event; counting only the begin makes it one touch.
        if (event->type() == QEvent::TouchBegin)
            ++touches;
        // Accepting the event keeps the touch as a touch. Left unaccepted, it could be offered
        // again as a mouse press and raise the press count.
        event->accept();
    }
};

} // namespace

using Rects = QList<QRectF>; // box, spinner, label, details

class ProgressOverlayTest : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void input_data();
    void input();
    void cleanupTestCase();
};

// Boxes are centred in the overlay and then moved by yOffset. In the first row a label of 100 by
// 20 with margin 10 gives a box of 120 by 40, whose top is (400 - 40) / 2 + 150 = 330.
void ProgressOverlayTest::layout_data() {
    QTest::addColumn<QSizeF>("overlay");
    QTest::addColumn<bool>("spinner");
    QTest::addColumn<QSizeF>("label");
    QTest::addColumn<qreal>("detailsWidth"); // natural width; lines 15 high
    QTest::addColumn<qreal>("margin");
    QTest::addColumn<qreal>("yOffset");
    QTest::addColumn<bool>("square");
    QTest::addColumn<Rects>("expected");
    const QSizeF overlay(300, 400);
    const QRectF none;
    // clang-format off
    QTest::newRow("short label, hint settings") << overlay << false << QSizeF(100, 20) << 0.0 << 10.0 << 150.0 << false
        << Rects{{90, 330, 120, 40}, none, {100, 340, 100, 20}, none};
    // The label may be as wide as the overlay less four margins, 300 - 40 = 260: one margin on
    // each side of the box and one on each side within it.
    QTest::newRow("long label cut to the width limit") << overlay << false << QSizeF(500, 20) << 0.0 << 10.0 << 150.0 << false
        << Rects{{10, 330, 280, 40}, none, {20, 340, 260, 20}, none};
    // The content needs 20 + 37 + 4 + 20 + 4 + 15 + 20 = 120 in height, with gaps of 4 between the
    // parts. The square raises that to the width of 140, and the 20 points gained are split above
    // and below, so the spinner starts at 130 + 10 + 20 = 160.
    QTest::newRow("spinner, label and details, square") << overlay << true << QSizeF(80, 20) << 100.0 << 20.0 << 0.0 << true
        << Rects{{80, 130, 140, 140}, {132, 160, 37, 37}, {110, 201, 80, 20}, {100, 225, 100, 15}};
    QTest::newRow("details wrap over three lines") << overlay << false << QSizeF(80, 20) << 500.0 << 20.0 << 0.0 << false
        << Rects{{20, 146, 260, 109}, none, {110, 166, 80, 20}, {40, 190, 220, 45}};
    // The text would need 10 lines, 150 high, but is cut to 59: 200 less four margins, the
    // spinner, the label and one gap. The box stays 164 high although a square is asked for,
    // because a side of 260 would not fit into the height of 200.
    QTest::newRow("details cut to the height left") << QSizeF(300, 200) << true << QSizeF(80, 20) << 2000.0 << 20.0 << 0.0 << true
        << Rects{{20, 18, 260, 164}, {132, 38, 37, 37}, {110, 79, 80, 20}, {40, 103, 220, 59}};
    // A default QSizeF is -1 by -1, so adding it up unchecked would shrink the box. The height
    // here is 20 + 37 + 4 + 15 + 20 = 96, with a single gap.
    QTest::newRow("empty label takes no room and no gap") << overlay << true << QSizeF() << 100.0 << 20.0 << 0.0 << false
        << Rects{{80, 152, 140, 96}, {132, 172, 37, 37}, none, {100, 213, 100, 15}};
    QTest::newRow("square from a wide box, content centred") << overlay << false << QSizeF(200, 20) << 0.0 << 20.0 << 0.0 << true
        << Rects{{30, 80, 240, 240}, none, {50, 190, 200, 20}, none};
    QTest::newRow("negative offset moves the box up") << overlay << false << QSizeF(100, 20) << 0.0 << 20.0 << -50.0 << false
        << Rects{{80, 120, 140, 60}, none, {100, 140, 100, 20}, none};
    // Centring gives (301 - 140) / 2 = 80.5 and (401 - 60) / 2 = 170.5. Both go up to whole
    // points, and the label follows the rounded box.
    QTest::newRow("half points rounded") << QSizeF(301, 401) << false << QSizeF(100, 20) << 0.0 << 20.0 << 0.0 << false
        << Rects{{81, 171, 140, 60}, none, {101, 191, 100, 20}, none};
    // clang-format on
}

void ProgressOverlayTest::layout() {
    QFETCH(QSizeF, overlay);
    QFETCH(bool, spinner);
    QFETCH(QSizeF, label);
    QFETCH(qreal, detailsWidth);
    QFETCH(qreal, margin);
    QFETCH(qreal, yOffset);
    QFETCH(bool, square);
    QFETCH(Rects, expected);
    ProgressOverlayLayout::Input input;
    input.overlaySize = overlay;
    input.spinnerSize = spinner ? QSizeF(37, 37) : QSizeF();
    input.labelSize = label;
    input.detailsSize = wrappingDetails(detailsWidth, 15);
    input.margin = margin;
    input.yOffset = yOffset;
    input.square = square;
    const ProgressOverlayLayout::Result result = ProgressOverlayLayout::compute(input);
    QCOMPARE(result.box, expected[0]);
    QCOMPARE(result.spinner, expected[1]);
    QCOMPARE(result.label, expected[2]);
    QCOMPARE(result.details, expected[3]);
    // A centred box has to stay inside the overlay. An offset may push it out on purpose, so those
    // rows are exempt.
    QVERIFY(QRectF(QPointF(), overlay).contains(result.box) || yOffset != 0);
}

void ProgressOverlayTest::input_data() {
    QTest::addColumn<bool>("blocking");
    QTest::addColumn<bool>("hiddenAgain");
    QTest::addColumn<bool>("reachesView");
    QTest::newRow("blocking catches everything") << true << false << false;
    QTest::newRow("non-blocking lets everything through") << false << false << true;
    QTest::newRow("a hidden blocking overlay lets everything through") << true << true << true;
}

// The same two clicks, one wheel turn and one tap are sent in each row, and the counters of the
// view below show whether they got past the overlay.
void ProgressOverlayTest::input() {
    QFETCH(bool, blocking);
    QFETCH(bool, hiddenAgain);
    QFETCH(bool, reachesView);
    QQuickWindow window;
    window.resize(300, 400);
    const auto owner = std::make_unique<Recorder>(); // ends with the test, the overlay with it
    Recorder *view = owner.get();
    // This sets only the visual parent, which does not own the item; the unique_ptr does. It is
    // declared after the window and so is destroyed before it.
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(300, 400));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    ProgressOverlay *overlay = ProgressOverlay::create(view);
    QVERIFY(overlay);
    overlay->setSpinnerShown(true);
    overlay->setLabel(QStringLiteral("Loading"));
    overlay->setBlocking(blocking);
    overlay->show();
    // The overlay takes time to become opaque. Waiting for full opacity makes sure that the input
    // meets a fully shown overlay and not one still appearing.
    QTRY_COMPARE_WITH_TIMEOUT(overlay->item()->opacity(), 1.0, 10000);
    QCOMPARE(overlay->item()->size(), view->size());
    if (hiddenAgain) {
        // The spy is connected before hide() so that the signal cannot be missed. Input is sent
        // only once the overlay is really gone, not while it is still on its way out.
        QSignalSpy hidden(overlay, &ProgressOverlay::hidden);
        overlay->hide();
        QVERIFY(hidden.wait(10000));
        QVERIFY(!overlay->item()->isVisible());
    }

    const QPoint onBox = overlay->layout().box.center().toPoint();
    // A blocking overlay has to catch input over its whole area, so a point near the corner is
    // tried as well as the middle of the box.
    const QPoint besideBox(20, 20);
    QTest::mouseClick(&window, Qt::LeftButton, {}, onBox);
    QTest::mouseClick(&window, Qt::LeftButton, {}, besideBox);
    // A wheel delta counts eighths of a degree, so -120 is one notch of a usual mouse wheel.
    QWheelEvent wheel(besideBox, window.mapToGlobal(besideBox), QPoint(), QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
    // The touch device is static, so it is created once and shared by the rows.
    static QPointingDevice *touchScreen = QTest::createTouchDevice();
    QTest::touchEvent(&window, touchScreen).press(0, besideBox);
    QTest::touchEvent(&window, touchScreen).release(0, besideBox);

    // Two clicks were sent, on the box and beside it. A count of three would mean that the touch
    // had also arrived as a mouse press.
    QCOMPARE(view->presses, reachesView ? 2 : 0);
    QCOMPARE(view->wheels, reachesView ? 1 : 0);
    QCOMPARE(view->touches, reachesView ? 1 : 0);
}

// Nothing made through the QML engine is left: end it, so that a leak check sees only real leaks.
void ProgressOverlayTest::cleanupTestCase() {
    // Objects given to deleteLater() wait for the event loop, which no longer runs for them here.
    // They are deleted now, while the engine they may depend on still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QuickEngine::end();
}

LUMO_TEST_MAIN(ProgressOverlayTest)
#include "tst_progressoverlay.moc"
