/*
 * Translates the toolkit's input events into commands of the page's session. Touches run through a
 * small state machine: a press records its point and time, later events either go on to the page
 * or, once the hold is long enough, drive a text selection by script, and the next press or a
 * cancel starts over. Time is judged from event timestamps with no timer, so a hold is noticed
 * only when a further event arrives. Wheel and key events are mapped one by one, while an input
 * method's events share the knowledge of whether a composition is open.
 */
#include "core/ChromiumPageInput.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineF>
#include <QStyleHints>
#include <QTouchEvent>
#include <QWheelEvent>

#include <array>

namespace {

// The pixels a page scrolls for one line of the wheel, as the desktop's browser scrolls.
constexpr double wheelLinePixels = 20;
constexpr int wheelStep = 120;

// A key looked up by its Qt number instead of being derived from the event; a null text marks one
// that types nothing.
struct NamedKey {
    int qtKey;
    const char *key;
    const char *code;
    int virtualKeyCode;
    const char *text;
};

// Qt reports Shift+Tab as Backtab, so both rows give the page Tab; Return and Enter differ only in
// their code.
constexpr std::array namedKeys{
    NamedKey{Qt::Key_Backspace, "Backspace", "Backspace", 8, nullptr},
    NamedKey{Qt::Key_Tab, "Tab", "Tab", 9, nullptr},
    NamedKey{Qt::Key_Backtab, "Tab", "Tab", 9, nullptr},
    NamedKey{Qt::Key_Return, "Enter", "Enter", 13, "\r"},
    NamedKey{Qt::Key_Enter, "Enter", "NumpadEnter", 13, "\r"},
    NamedKey{Qt::Key_Shift, "Shift", "ShiftLeft", 16, nullptr},
    NamedKey{Qt::Key_Control, "Control", "ControlLeft", 17, nullptr},
    NamedKey{Qt::Key_Alt, "Alt", "AltLeft", 18, nullptr},
    NamedKey{Qt::Key_Escape, "Escape", "Escape", 27, nullptr},
    NamedKey{Qt::Key_Space, " ", "Space", 32, " "},
    NamedKey{Qt::Key_PageUp, "PageUp", "PageUp", 33, nullptr},
    NamedKey{Qt::Key_PageDown, "PageDown", "PageDown", 34, nullptr},
    NamedKey{Qt::Key_End, "End", "End", 35, nullptr},
    NamedKey{Qt::Key_Home, "Home", "Home", 36, nullptr},
    NamedKey{Qt::Key_Left, "ArrowLeft", "ArrowLeft", 37, nullptr},
    NamedKey{Qt::Key_Up, "ArrowUp", "ArrowUp", 38, nullptr},
    NamedKey{Qt::Key_Right, "ArrowRight", "ArrowRight", 39, nullptr},
    NamedKey{Qt::Key_Down, "ArrowDown", "ArrowDown", 40, nullptr},
    NamedKey{Qt::Key_Delete, "Delete", "Delete", 46, nullptr},
    NamedKey{Qt::Key_Meta, "Meta", "MetaLeft", 91, nullptr},
};

const NamedKey *namedKey(int qtKey) {
    for (const NamedKey &named : namedKeys)
        if (named.qtKey == qtKey)
            return &named;
    return nullptr;
}

QString touchType(QEvent::Type type) {
    switch (type) {
    case QEvent::TouchBegin:
        return QStringLiteral("touchStart");
    case QEvent::TouchUpdate:
        return QStringLiteral("touchMove");
    case QEvent::TouchEnd:
        return QStringLiteral("touchEnd");
    default:
        return QStringLiteral("touchCancel");
    }
}

double secondsSinceEpoch() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The page's selection, by the page's own means: the word at a point (Intl.Segmenter's words, so
// that Chinese text is taken word by word too), or drawn out from it to a point.
const QString selectWordScript = QStringLiteral(
    "((x, y) => { const at = document.caretRangeFromPoint(x, y); const node = at && at.startContainer;"
    " if (!node || node.nodeType !== Node.TEXT_NODE) return;"
    " for (const word of new Intl.Segmenter(undefined, {granularity: 'word'}).segment(node.data))"
    " if (at.startOffset >= word.index && at.startOffset < word.index + word.segment.length) {"
    " getSelection().setBaseAndExtent(node, word.index, node, word.index + word.segment.length); return; } "
    "})");
// extend() moves only the selection's far end: the anchor stays at the start of the word first
// selected, also when the finger goes back past it.
const QString extendSelectionScript = QStringLiteral(
    "((x, y) => { const at = document.caretRangeFromPoint(x, y); const selection = getSelection();"
    " if (at && selection.rangeCount) selection.extend(at.startContainer, at.startOffset); })");

} // namespace

// The bits add up: Control with Shift gives 2 | 8 = 10.
int ChromiumPageInput::modifiers(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::AltModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::MetaModifier ? 4 : 0) | (modifiers & Qt::ShiftModifier ? 8 : 0);
}

// A touch sequence goes to the page until the finger, still since it landed, has been held long
// enough: then the page hears it cancelled, and the finger selects.
void ChromiumPageInput::touch(const QTouchEvent &event) {
    if (event.type() == QEvent::TouchCancel || event.points().isEmpty()) {
        // A selection has already sent the page its cancel in select(), so a second one is held
        // back.
        if (!selecting_)
            dispatchTouch(event);
        selecting_ = false;
        return;
    }
    // The first point alone decides holding and selecting; further fingers are just passed on
    // while no selection runs.
    const QPointF point = event.points().constFirst().position();
    switch (event.type()) {
    case QEvent::TouchBegin:
        // An event stamped 5000 ms and handled at 1000 s gives a base of 995 s; one stamped 5016
        // ms then goes out as 1000.016 s, even if it is handled late.
        touchTimeBase_ = secondsSinceEpoch() - double(event.timestamp()) / 1000.0;
        pressPoint_ = point;
        pressTime_ = event.timestamp();
        moved_ = false;
        selecting_ = false;
        break;
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // Checked before this event's own movement counts: a finger that was still until now and
        // jumps after the hold time selects the word where it landed, then draws the selection out
        // to where it is.
        if (!selecting_ && heldLongEnough(event)) {
            select(pressPoint_, true);
            selecting_ = true;
        }
        if (selecting_) {
            // A release sends nothing, as the page's touch is already cancelled. selecting_ stays
            // set until the next press or cancel.
            if (event.type() == QEvent::TouchUpdate)
                select(point, false);
            return;
        }
        // Measured from the landing point, not from the last event, so a slow drift adds up.
        // Exactly 10 still counts as still; beyond it the sequence can no longer select, even if
        // the finger comes back.
        if (QLineF(point, pressPoint_).length() > stillDistance)
            moved_ = true;
        break;
    default:
        break;
    }
    dispatchTouch(event);
}

bool ChromiumPageInput::heldLongEnough(const QTouchEvent &event) const {
    // A press stamped 1000 ms counts as held from 1500 ms on.
    return !moved_ && event.timestamp() >= pressTime_ + longPressMs;
}

void ChromiumPageInput::select(const QPointF &point, bool word) {
    // The page has had a touchStart and will hear no more of this sequence, so its touch is ended
    // here, before the selection is made.
    if (word)
        command_(QStringLiteral("Input.dispatchTouchEvent"),
                 {{QStringLiteral("type"), QStringLiteral("touchCancel")},
                  {QStringLiteral("touchPoints"), QJsonArray()}});
    // Each script is a function in parentheses, and the point after it makes the call. The chained
    // arg() calls search the inserted script too, so a script must not contain a percent sign
    // followed by a digit.
    command_(QStringLiteral("Runtime.evaluate"),
             {{QStringLiteral("expression"), QStringLiteral("%1(%2, %3)")
                                                 .arg(word ? selectWordScript : extendSelectionScript)
                                                 .arg(point.x())
                                                 .arg(point.y())}});
}

// A finger's points while it touches; an ended or cancelled sequence carries none.
void ChromiumPageInput::dispatchTouch(const QTouchEvent &event) {
    QJsonArray points;
    if (event.type() == QEvent::TouchBegin || event.type() == QEvent::TouchUpdate)
        for (const QEventPoint &point : event.points()) {
            // In an update a lifted finger is told by its absence from the list, while the others
            // stay in it.
            if (point.state() == QEventPoint::Released)
                continue;
            points.append(QJsonObject{{QStringLiteral("x"), point.position().x()},
                                      {QStringLiteral("y"), point.position().y()},
                                      {QStringLiteral("id"), point.id()}});
        }
    // With every point released there is no finger left to move.
    if (event.type() == QEvent::TouchUpdate && points.isEmpty())
        return;
    command_(QStringLiteral("Input.dispatchTouchEvent"),
             {{QStringLiteral("type"), touchType(event.type())},
              {QStringLiteral("touchPoints"), points},
              {QStringLiteral("modifiers"), modifiers(event.modifiers())},
              {QStringLiteral("timestamp"), touchTimeBase_ + double(event.timestamp()) / 1000.0}});
}

// A wheel's notches as lines of the desktop's browser; a touchpad's pixels as they are.
void ChromiumPageInput::wheel(const QWheelEvent &event) {
    // Qt counts a scroll towards the top as positive, the page as negative, hence the sign.
    QPointF delta = -QPointF(event.pixelDelta());
    // Without pixels the notches count: one notch down is -120, which at 3 lines a notch becomes 1
    // * 3 * 20 = 60 pixels down.
    if (delta.isNull())
        delta = -QPointF(event.angleDelta()) / wheelStep * QGuiApplication::styleHints()->wheelScrollLines() *
                wheelLinePixels;
    if (event.inverted())
        delta = -delta;
    command_(QStringLiteral("Input.dispatchMouseEvent"),
             {{QStringLiteral("type"), QStringLiteral("mouseWheel")},
              {QStringLiteral("x"), event.position().x()},
              {QStringLiteral("y"), event.position().y()},
              {QStringLiteral("deltaX"), delta.x()},
              {QStringLiteral("deltaY"), delta.y()},
              {QStringLiteral("modifiers"), modifiers(event.modifiers())},
              {QStringLiteral("pointerType"), QStringLiteral("mouse")}});
}

// A key that types text goes down with it (keydown, keypress, input); one held with Control or Meta
// goes down raw, so that the page's editing reads it as a shortcut (Control+A selects all).
QJsonObject ChromiumPageInput::keyParameters(const QKeyEvent &event) {
    const NamedKey *named = namedKey(event.key());
    const bool shortcut = event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // A null text in the table gives an empty string, so Escape or Backspace types nothing even
    // where its event carries a control character.
    QString text = named ? QString::fromLatin1(named->text) : event.text();
    // Control+A may arrive with the control character 1 as its text. It is dropped here, and the
    // letter is taken from the key number below.
    if (!text.isEmpty() && !text.at(0).isPrint() && !named)
        text.clear();
    // For a key outside the table this is the text as typed: "A" with Shift, "a" without.
    QString key = named ? QString::fromLatin1(named->key) : text;
    QString code = named ? QString::fromLatin1(named->code) : QString();
    int virtualKeyCode = named ? named->virtualKeyCode : 0;
    // Qt's numbers for letters and digits are their ASCII codes, which the virtual key codes
    // share: Key_A is 65 and gives KeyA and 65.
    if (!named && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        code = QStringLiteral("Key") + QChar(event.key());
        virtualKeyCode = event.key();
        if (key.isEmpty())
            key = QChar(event.key()).toLower();
    } else if (!named && event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9) {
        code = QStringLiteral("Digit") + QChar(event.key());
        virtualKeyCode = event.key();
    }
    const bool press = event.type() == QEvent::KeyPress;
    // Enter's carriage return counts as text, so it goes down as keyDown, while an arrow goes as
    // rawKeyDown.
    const bool typesText = press && !text.isEmpty() && !shortcut;
    QJsonObject params{{QStringLiteral("type"), !press      ? QStringLiteral("keyUp")
                                                : typesText ? QStringLiteral("keyDown")
                                                            : QStringLiteral("rawKeyDown")},
                       {QStringLiteral("modifiers"), modifiers(event.modifiers())},
                       {QStringLiteral("key"), key},
                       {QStringLiteral("code"), code},
                       {QStringLiteral("windowsVirtualKeyCode"), virtualKeyCode},
                       {QStringLiteral("autoRepeat"), event.isAutoRepeat()}};
    if (typesText) {
        params.insert(QStringLiteral("text"), text);
        params.insert(QStringLiteral("unmodifiedText"), text);
    }
    return params;
}

bool ChromiumPageInput::key(const QKeyEvent &event) {
    const QJsonObject params = keyParameters(event);
    // A key outside the table with no printable text, such as F1, ends up nameless; false leaves
    // its event unaccepted in the page item.
    if (params.value(QStringLiteral("key")).toString().isEmpty())
        return false;
    command_(QStringLiteral("Input.dispatchKeyEvent"), params);
    return true;
}

// The text an input method commits replaces its composition; a composition it drops is taken away.
void ChromiumPageInput::inputMethod(const QInputMethodEvent &event) {
    if (!event.commitString().isEmpty()) {
        command_(QStringLiteral("Input.insertText"), {{QStringLiteral("text"), event.commitString()}});
        // The insertion has ended the composition, so an event that only commits stops at the
        // check below. One that also brings new preedit text goes on to open the next composition.
        composing_ = false;
    }
    const QString preedit = event.preeditString();
    if (preedit.isEmpty() && !composing_)
        return;
    // The caret stands at the end of the composition unless the event places it.
    int cursor = int(preedit.size());
    for (const QInputMethodEvent::Attribute &attribute : event.attributes())
        if (attribute.type == QInputMethodEvent::Cursor)
            cursor = attribute.start;
    command_(QStringLiteral("Input.imeSetComposition"), {{QStringLiteral("text"), preedit},
                                                         {QStringLiteral("selectionStart"), cursor},
                                                         {QStringLiteral("selectionEnd"), cursor}});
    composing_ = !preedit.isEmpty();
}
