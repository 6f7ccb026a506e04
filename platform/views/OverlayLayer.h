#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>

// The layer that sheets, alerts, menus and wheel panels are drawn on: one Qt Quick item on the
// device screen that holds a view, above its pages, bars and modal screens, covering the screen
// below its status bar and following it when the screen turns; its QML lays its parts out from
// its own size. The layer object belongs to that screen (it ends with it) and owns its item; once
// closed, both go.
// A panel that slides away declares `function slideOut()` and `signal slidOut()`: it stays drawn
// while it slides, but is closed for every other purpose from the start of the slide. A panel that
// slides in declares `signal slidIn()`: it has come to rest when it sends it. The layer tells
// ShownScreens what it shows; the mouse wheel over it never reaches what lies below.
class OverlayLayer : public QObject {
    Q_OBJECT
public:
    // Above everything on the device screen; the one place that says how high overlays lie.
    static constexpr qreal z = 3000;

    QQuickItem *item() const { return item_; }
    bool isOpen() const { return item_ && !closing_; }

    // The item overlays cover: the device screen holding the view, or its topmost item when it is
    // on no device screen.
    static QQuickItem *screenOf(QQuickItem *view);
    // The part of that screen overlays cover: below its status bar, or the whole item when it is no
    // device screen.
    static QQuickItem *areaOf(QQuickItem *screen);

protected:
    OverlayLayer() = default;

    // Makes the component over the screen that holds the view; false when it cannot be made.
    bool open(QQuickItem *view, const QUrl &source, const QVariantMap &properties = {});
    enum class Leave { AtOnce, SlidingAway };
    // Closes the layer; false when it was already closed.
    bool close(Leave leave = Leave::AtOnce);

private slots:
    void settle();
    void remove();

private:
    QPointer<QQuickItem> item_;
    bool closing_ = false;
};
