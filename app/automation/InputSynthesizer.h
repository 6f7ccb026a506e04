#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <QString>

// Real input through the window, as a person gives it: a finger's press and release, a drag that a
// flickable follows, keys typed one by one. Points are in the scene of the window.
class InputSynthesizer {
public:
    explicit InputSynthesizer(QQuickWindow *window) : window_(window) {}

    void tap(const QPointF &point);
    // Presses at one point, moves slowly to the other and releases, so that no flick follows.
    void drag(const QPointF &from, const QPointF &to);
    // Presses, moves to the other point and back, and releases where it started.
    void dragAndBack(const QPointF &from, const QPointF &to);
    // A finger's swipe: presses, moves evenly to the other point over the time given and lets go
    // there, still moving, so that what follows a fling (a scroll, a flick) follows.
    void swipe(const QPointF &from, const QPointF &to, int durationMs);
    void type(const QString &text);
    void keyClick(int key, Qt::KeyboardModifiers modifiers);

private:
    void mouse(QEvent::Type type, const QPointF &point, Qt::MouseButtons buttons);

    QPointer<QQuickWindow> window_;
    // Event times go forward in steps slower than a flick, whatever the real clock says.
    ulong timestamp_ = 1000000;
};
