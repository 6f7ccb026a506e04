#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QInputMethodEvent;
class QKeyEvent;
class QTouchEvent;
class QWheelEvent;

// The window's input for a Chromium page, as the DevTools protocol's Input domain takes it: touches
// (the finger the window makes of the mouse) as Input.dispatchTouchEvent, the wheel as a mouse wheel,
// keys as Input.dispatchKeyEvent, an input method's text as Input.insertText and its composition as
// Input.imeSetComposition. Points are the page view's, one to one with the page's CSS pixels.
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

    // The Input domain's modifier bits for the toolkit's.
    static int modifiers(Qt::KeyboardModifiers modifiers);
    // The parameters of Input.dispatchKeyEvent for a key event.
    static QJsonObject keyParameters(const QKeyEvent &event);

private:
    Command command_;
    // The page's clock (seconds since the epoch) at the time 0 of the touch sequence's events, so that
    // the sequence keeps its own pace (a swipe its speed) however fast its events arrive.
    double touchTimeBase_ = 0;
    bool composing_ = false;
};
