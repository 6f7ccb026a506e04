/*
 * Plays gestures and key strokes into a window by building Qt events and sending them straight to
 * it. A gesture is a press, its moves if it has any, and a release, sent through mouse(), which
 * stamps them from timestamp_; the gestures advance that clock as they go. Nothing waits in real
 * time, so the events are delivered when the method returns, and the speed of a gesture exists
 * only in the event times.
 */
#include "app/automation/InputSynthesizer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>

#include <algorithm>

namespace {
constexpr int dragSteps = 20;
constexpr ulong dragStepMs = 40;
constexpr ulong tapMs = 60;
// One move per frame of a 60 Hz screen.
constexpr ulong swipeStepMs = 16;
} // namespace

void InputSynthesizer::mouse(QEvent::Type type, const QPointF &point, Qt::MouseButtons buttons) {
    if (!window_)
        return;
    // A move has no button that caused it. The buttons still held are passed apart, which is why a
    // release comes with NoButton in that argument.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, point, window_->mapToGlobal(point), button, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    event.setTimestamp(timestamp_);
    QCoreApplication::sendEvent(window_, &event);
}

void InputSynthesizer::tap(const QPointF &point) {
    // A second on the event clock keeps this press apart from the gesture before.
    timestamp_ += 1000;
    mouse(QEvent::MouseButtonPress, point, Qt::LeftButton);
    timestamp_ += tapMs;
    mouse(QEvent::MouseButtonRelease, point, Qt::NoButton);
}

void InputSynthesizer::drag(const QPointF &from, const QPointF &to) {
    timestamp_ += 1000;
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= dragSteps; ++step) {
        timestamp_ += dragStepMs;
        mouse(QEvent::MouseMove, from + (to - from) * step / dragSteps, Qt::LeftButton);
    }
    // Held still before letting go: the release carries no speed.
    timestamp_ += 300;
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    timestamp_ += dragStepMs;
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void InputSynthesizer::dragAndBack(const QPointF &from, const QPointF &to) {
    timestamp_ += 1000;
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= dragSteps; ++step) {
        timestamp_ += dragStepMs;
        // Rises to 1 and falls back to 0: step 5 gives 0.5, step 10 gives 1, step 15 gives 0.5 and
        // step 20 gives 0, the start again.
        const qreal share =
            step <= dragSteps / 2 ? 2.0 * step / dragSteps : 2.0 * (dragSteps - step) / dragSteps;
        mouse(QEvent::MouseMove, from + (to - from) * share, Qt::LeftButton);
    }
    timestamp_ += 300;
    mouse(QEvent::MouseMove, from, Qt::LeftButton);
    timestamp_ += dragStepMs;
    mouse(QEvent::MouseButtonRelease, from, Qt::NoButton);
}

void InputSynthesizer::swipe(const QPointF &from, const QPointF &to, int durationMs) {
    // 100 ms gives 6 moves, 16 ms apart; 10 ms would give none, so at least two are made, 5 ms
    // apart.
    const int steps = std::max(2, durationMs / int(swipeStepMs));
    timestamp_ += 1000;
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= steps; ++step) {
        timestamp_ += ulong(durationMs) / ulong(steps);
        mouse(QEvent::MouseMove, from + (to - from) * step / steps, Qt::LeftButton);
    }
    // No time passes between the last move and the release, unlike in drag(), so the speed is
    // kept.
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void InputSynthesizer::type(const QString &text) {
    if (!window_)
        return;
    for (const QChar c : text) {
        // A line break is sent as the Return key; other characters carry no key code, only their
        // text.
        const int key = c == QLatin1Char('\n') ? Qt::Key_Return : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window_, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window_, &release);
    }
}

void InputSynthesizer::keyClick(int key, Qt::KeyboardModifiers modifiers) {
    if (!window_)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window_, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(window_, &release);
}
