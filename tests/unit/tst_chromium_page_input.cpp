// The window's input as a Chromium page is given it: keys as the Input domain names them, a finger's
// touches at their own pace, a finger held still that selects instead, and an input method's text.
#include "../support/TestApplication.h"
#include "core/ChromiumPageInput.h"

#include <QInputMethodEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>

namespace {

// One command as ChromiumPageInput hands it to its sender, kept so that a test can look at names
// and parameters afterwards.
struct Sent {
    QString method;
    QJsonObject params;
};

// Events carry a bare pointer to their device, so it is made once, on first use, and never
// deleted. It takes up to five points and has no buttons.
const QPointingDevice *touchScreen() {
    static const QPointingDevice *device =
        new QPointingDevice(QStringLiteral("test touch screen"), 7, QInputDevice::DeviceType::TouchScreen,
                            QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 5, 0);
    return device;
}

// Shortens each command to "method type", such as "Input.dispatchTouchEvent touchStart". A command
// without a type keeps the space after its name, so the expected lists contain "Input.insertText "
// with a blank at the end.
QStringList methods(const std::vector<Sent> &sent) {
    QStringList names;
    for (const Sent &one : sent)
        names << one.method + QLatin1Char(' ') +
                     (one.params.contains(QStringLiteral("type"))
                          ? one.params.value(QStringLiteral("type")).toString()
                          : QString());
    return names;
}

} // namespace

// Feeds Qt events to ChromiumPageInput and compares the commands it would send to the page. No
// browser is involved: the sender passed to input_ stores each command in sent_, and the commands
// are there as soon as the call returns. init() empties sent_ but leaves input_ as it is, so a
// test has to end each touch it begins, or the next one would start in the middle of a gesture.
class ChromiumPageInputTest : public QObject {
    Q_OBJECT

    std::vector<Sent> sent_;
    // The sender writes to sent_, so sent_ must stay declared above input_: members are built in
    // that order and destroyed in reverse.
    ChromiumPageInput input_{[this](const QString &method, const QJsonObject &params) {
        sent_.push_back({method, params});
    }};

    // The finger as WebTouchInput makes it: a mouse event on the touch screen gives its point, with
    // its place in the view and its state.
    void touch(QEvent::Type type, const QPointF &point, ulong timestamp) {
        // Whatever is neither begin nor end counts as a move, which here means TouchUpdate.
        const QEvent::Type mouseType = type == QEvent::TouchBegin ? QEvent::MouseButtonPress
                                       : type == QEvent::TouchEnd ? QEvent::MouseButtonRelease
                                                                  : QEvent::MouseMove;
        // View, scene and global position are all the same point, so no window is needed to map
        // between them. A release names the left button as its cause but no longer lists it as
        // held.
        const QMouseEvent mouse(mouseType, point, point, point, Qt::LeftButton,
                                type == QEvent::TouchEnd ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier,
                                touchScreen());
        QTouchEvent event(type, touchScreen(), Qt::NoModifier, {mouse.points().constFirst()});
        // The time comes from the test, not from the clock, so a hold of any length can be played
        // without waiting.
        event.setTimestamp(timestamp);
        input_.touch(event);
    }

private slots:
    void init() { sent_.clear(); }

    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("press");
        // The six fields are type, key, code, virtual key number, text and modifiers, joined by
        // single spaces. An empty field leaves two spaces in a row, as in "keyUp a KeyA 65  0".
        QTest::addColumn<QString>("expected");
        const int none = Qt::NoModifier;
        QTest::newRow("a letter types itself")
            << int(Qt::Key_A) << none << "a" << true << "keyDown a KeyA 65 a 0";
        // Shift changes the key and the text to "A", while the code stays KeyA and the number 65,
        // since both stand for the key and not the character. Shift counts as 8 in the last field.
        QTest::newRow("shifted, the capital")
            << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << true << "keyDown A KeyA 65 A 8";
        QTest::newRow("a digit") << int(Qt::Key_7) << none << "7" << true << "keyDown 7 Digit7 55 7 0";
        // Qt gives the control character \x01 as text. It must not be passed on as typing, so the
        // text is empty, the type is rawKeyDown and the key is the plain letter. Control counts as
        // 2.
        QTest::newRow("Control+A is a shortcut, no text")
            << int(Qt::Key_A) << int(Qt::ControlModifier) << "\x01" << true << "rawKeyDown a KeyA 65  2";
        // The return is a control character too, but it stays as text: the event is a keyDown that
        // types, unlike Backspace in the next row.
        QTest::newRow("Enter types a return")
            << int(Qt::Key_Return) << none << "\r" << true << "keyDown Enter Enter 13 \r 0";
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << true
                                   << "rawKeyDown Backspace Backspace 8  0";
        QTest::newRow("an arrow with Shift draws a selection")
            << int(Qt::Key_Left) << int(Qt::ShiftModifier) << "" << true
            << "rawKeyDown ArrowLeft ArrowLeft 37  8";
        // With no Qt key there is no code and the number is 0; the character itself serves as both
        // key and text.
        QTest::newRow("text typed without a key") << 0 << none << "扫" << true << "keyDown 扫  0 扫 0";
        // The Qt event still carries "a", but a release types nothing, so its text is left empty.
        QTest::newRow("a release") << int(Qt::Key_A) << none << "a" << false << "keyUp a KeyA 65  0";
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, press);
        QFETCH(QString, expected);
        const QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key,
                              Qt::KeyboardModifiers(modifiers), text);
        // A static function of the event alone, so input_ and sent_ play no part here. A field
        // that is absent reads as empty text or 0 below, just like one that is set so.
        const QJsonObject params = ChromiumPageInput::keyParameters(event);
        QCOMPARE(
            QStringList({params.value("type").toString(), params.value("key").toString(),
                         params.value("code").toString(),
                         QString::number(params.value("windowsVirtualKeyCode").toInt()),
                         params.value("text").toString(), QString::number(params.value("modifiers").toInt())})
                .join(QLatin1Char(' ')),
            expected);
    }

    // A tap's events keep their own times apart, however fast they come; an ended touch has no points.
    void aTapKeepsItsPace() {
        touch(QEvent::TouchBegin, {100, 200}, 5000);
        touch(QEvent::TouchEnd, {100, 200}, 5060);
        QCOMPARE(methods(sent_),
                 QStringList({"Input.dispatchTouchEvent touchStart", "Input.dispatchTouchEvent touchEnd"}));
        const QJsonObject point = sent_[0].params.value("touchPoints").toArray().at(0).toObject();
        QCOMPARE(point.value("x").toDouble(), 100.0);
        QCOMPARE(point.value("y").toDouble(), 200.0);
        // The list holds the fingers still on the screen, and after the end none is left.
        QVERIFY(sent_[1].params.value("touchPoints").toArray().isEmpty());
        // The parameters give the time in seconds, the Qt events in milliseconds: 5060 - 5000
        // becomes 0.06, times 1000 is 60. Rounding takes up the floating-point error, and only the
        // distance is checked, not where the times start.
        QCOMPARE(qRound((sent_[1].params.value("timestamp").toDouble() -
                         sent_[0].params.value("timestamp").toDouble()) *
                        1000),
                 60);
    }

    // Held still, the finger stops being the page's touch and selects: the word, then on to where it moves.
    void aFingerHeldStillSelects_data() {
        QTest::addColumn<ulong>("heldMs");
        QTest::addColumn<QPointF>("firstMove");
        QTest::addColumn<QStringList>("expected");
        const QString move = QStringLiteral("Input.dispatchTouchEvent touchMove");
        const QString evaluate = QStringLiteral("Runtime.evaluate ");
        // After 40 ms the finger is already 50 pixels away, so both updates go to the page as
        // touch moves.
        QTest::newRow("moved at once: a swipe") << ulong(40) << QPointF(100, 150)
                                                << QStringList({"Input.dispatchTouchEvent touchStart", move,
                                                                move, "Input.dispatchTouchEvent touchEnd"});
        // The wobble is 4 across and 3 down, 5 pixels in all, and comes 300 ms too early to count
        // as a hold. The next move, 100 ms later, is still 200 ms short of it, so the page keeps
        // its touch to the end.
        QTest::newRow("a wobble, then a swipe before the hold is long enough")
            << ulong(ChromiumPageInput::longPressMs - 300) << QPointF(104, 203)
            << QStringList(
                   {"Input.dispatchTouchEvent touchStart", move, move, "Input.dispatchTouchEvent touchEnd"});
        // The same wobble, but at exactly longPressMs, which is already long enough. The page's
        // touch is cancelled, so no touchMove or touchEnd may follow; from there on only scripts
        // are run.
        QTest::newRow("held, then drawn out")
            << ulong(ChromiumPageInput::longPressMs) << QPointF(104, 203)
            << QStringList({"Input.dispatchTouchEvent touchStart", "Input.dispatchTouchEvent touchCancel",
                            evaluate, evaluate, evaluate});
    }
    void aFingerHeldStillSelects() {
        QFETCH(ulong, heldMs);
        QFETCH(QPointF, firstMove);
        QFETCH(QStringList, expected);
        touch(QEvent::TouchBegin, {100, 200}, 1000);
        // No event loop runs between these calls, so the hold can only be told from the
        // timestamps.
        touch(QEvent::TouchUpdate, firstMove, 1000 + heldMs);
        touch(QEvent::TouchUpdate, {180, 150}, 1100 + heldMs);
        touch(QEvent::TouchEnd, {180, 150}, 1150 + heldMs);
        QCOMPARE(methods(sent_), expected);
        // True for the held row alone. The comparison above has already ended the test if the list
        // is not as expected, so index 2 is there.
        if (sent_.back().method == QLatin1String("Runtime.evaluate")) {
            // The selection starts where the finger went down, not at (104, 203), where it had
            // wobbled to when the hold was noticed.
            QVERIFY(sent_[2].params.value("expression").toString().endsWith("(100, 200)"));
            QVERIFY(sent_.back().params.value("expression").toString().endsWith("(180, 150)"));
        }
    }

    void inputMethodText() {
        // The cursor attribute puts the caret at 2, behind both letters, and that is the
        // selectionStart checked below.
        QInputMethodEvent composing(QStringLiteral("ni"), {{QInputMethodEvent::Cursor, 2, 1, {}}});
        input_.inputMethod(composing);
        // A commit with no composing text: it must give one insertText and no extra command to
        // clear the composition.
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("你"));
        input_.inputMethod(committed);
        input_.inputMethod(composing);
        // An event with neither composing nor committed text means the composition was given up.
        // It has to reach the page as an empty composition, or "ni" would stay there.
        input_.inputMethod(QInputMethodEvent());
        QCOMPARE(methods(sent_), QStringList({"Input.imeSetComposition ", "Input.insertText ",
                                              "Input.imeSetComposition ", "Input.imeSetComposition "}));
        QCOMPARE(sent_[0].params.value("text").toString(), QStringLiteral("ni"));
        QCOMPARE(sent_[0].params.value("selectionStart").toInt(), 2);
        QCOMPARE(sent_[1].params.value("text").toString(), QStringLiteral("你"));
        QCOMPARE(sent_[3].params.value("text").toString(), QString());
    }
};

LUMO_TEST_MAIN(ChromiumPageInputTest)
#include "tst_chromium_page_input.moc"
