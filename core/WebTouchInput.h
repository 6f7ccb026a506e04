#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

class QMouseEvent;
class QPointingDevice;
class QQuickItem;
class QQuickWindow;

// The simulated screen is a touch screen: a left-button press that lands on web content, from the
// window's mouse or from the automation endpoint, reaches the page as a finger's touch (touchstart,
// pointerType 'touch', then the engine's compatibility mouse events and click), and a drag scrolls
// as a finger does. Presses on native screens stay the mouse's, which their items take as taps.
class WebTouchInput : public QObject {
    Q_OBJECT
public:
    static void install(QQuickWindow *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WebTouchInput(QQuickWindow *window);
    bool pressesWebContent(const QPointF &scenePoint) const;
    void touch(QEvent::Type type, const QMouseEvent &mouse);
    static const QPointingDevice *touchScreen();

    QPointer<QQuickWindow> window_;
    bool touching_ = false;
};
