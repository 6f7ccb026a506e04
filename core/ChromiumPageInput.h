#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QString>

#include <functional>

class QInputMethodEvent;
class QKeyEvent;
class QTouchEvent;
class QWheelEvent;

// The window's input for a Chromium page, as the DevTools protocol's Input domain takes it: touches
// (the finger the window makes of the mouse) as Input.dispatchTouchEvent, the wheel as a mouse wheel,
// keys as Input.dispatchKeyEvent, an input method's text as Input.insertText and its composition as
// Input.imeSetComposition. A finger held still for a while selects the word under it and, moved on,
// draws the selection out, as on a phone (the protocol's touches make no long press of their own).
// Points are the page view's, one to one with the page's CSS pixels.
class ChromiumPageInput {
public:
    // Sends a command in the page's session.
    using Command = std::function<void(const QString &method, const QJsonObject &params)>;

    explicit ChromiumPageInput(Command command) : command_(std::move(command)) {}

    void touch(const QTouchEvent &event);
    void wheel(const QWheelEvent &event);
    // False for a key the page is not given (none so far that is pressed alone).
    bool key(const QKeyEvent &event);
    void inputMethod(const QInputMethodEvent &event);

    // How long a finger is held still before it selects, and how far it may stray meanwhile.
    static constexpr ulong longPressMs = 500;
    static constexpr qreal stillDistance = 10;

    // The Input domain's modifier bits for the toolkit's.
    static int modifiers(Qt::KeyboardModifiers modifiers);
    // The parameters of Input.dispatchKeyEvent for a key event.
    static QJsonObject keyParameters(const QKeyEvent &event);

private:
    void dispatchTouch(const QTouchEvent &event);
    bool heldLongEnough(const QTouchEvent &event) const;
    void select(const QPointF &point, bool word);

    Command command_;
    // The page's clock (seconds since the epoch) at the time 0 of the touch sequence's events, so that
    // the sequence keeps its own pace (a swipe its speed) however fast its events arrive.
    double touchTimeBase_ = 0;
    bool composing_ = false;
    QPointF pressPoint_;
    ulong pressTime_ = 0;
    bool moved_ = false;
    bool selecting_ = false;
};
