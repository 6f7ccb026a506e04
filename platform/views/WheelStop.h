#pragma once

#include <QQuickItem>

// Lies under everything else of a native screen and takes the mouse wheel turned over it, so that
// the wheel scrolls that screen's own parts or nothing, never the page hidden underneath.
class WheelStop : public QQuickItem {
    Q_OBJECT
public:
    // Puts a stop under the screen's other parts, filling it.
    static void place(QQuickItem *screen);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    explicit WheelStop(QQuickItem *screen);
};
