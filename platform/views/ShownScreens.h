#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <functional>

// The native screens shown over the pages (sheets, alerts, menus, wheel panels, presented screens),
// as their owners report them: shown once all their parts exist and they have come to rest, closed
// when they start to leave and again once gone. Whoever needs to know what is on the screen listens here
// instead of looking for screens among the items.
class ShownScreens : public QObject {
    Q_OBJECT
public:
    struct Screen {
        QPointer<QQuickItem> item;
        QString name;
        bool settled = false;
        // Ends the screen at once, without answering anyone who waits on it.
        std::function<void()> close;
    };

    static ShownScreens &instance();

    // The item's owner tells: it is on the screen, whole; settled when it does not move in.
    void show(QQuickItem *item, std::function<void()> close, bool settled);
    void settle(QQuickItem *item);
    // It leaves (at the start of a slide away); settled when it is gone.
    void close(QQuickItem *item, bool settled = true);
    // The screen's move away has ended.
    void gone(QQuickItem *item);

    QList<Screen> screens() const { return screens_; }
    // The screen the item belongs to, if any.
    const Screen *screenOf(const QQuickItem *item) const;
    bool isShown(const QQuickItem *screenItem) const;
    // No screen comes in or leaves.
    bool isAtRest() const;
    // Whether the item is a screen coming in or leaving.
    bool isMoving(const QQuickItem *screenItem) const;
    // Closes every screen shown, top-most first.
    void closeAll();

    // The name a screen goes by: its QML file's name, or its first QML part's.
    static QString nameOf(const QQuickItem *item);

signals:
    void shown(const QString &name, bool settled);
    void closed(const QString &name, bool settled);
    // Something shown changed: a screen came, settled, left, or something on it stopped moving.
    void changed();

private:
    ShownScreens() = default;
    qsizetype indexOf(const QQuickItem *item) const;
    void forgetEnded();

    QList<Screen> screens_;
    // Screens that left but still slide away, by name.
    QList<QPair<QPointer<QQuickItem>, QString>> leaving_;
};
