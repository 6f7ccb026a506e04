#pragma once

#include <QUrl>
#include <QVariantMap>

class QQmlEngine;
class QQuickItem;

// The one QML engine of the process; every Qt Quick component of ours is made through it.
class QuickEngine {
public:
    static QQmlEngine &engine();
    // Ends the engine and what its scripts hold, once every item made through it is gone (test
    // programs, so that a leak check at exit sees only what was really left behind).
    static void end();
    // Creates the component's root item under the parent; logs and returns null when the
    // component cannot be made.
    static QQuickItem *create(const QUrl &source, QQuickItem *parent, const QVariantMap &properties = {});
    // Keeps the item's geometry equal to its parent's, now and on every resize.
    static void fillParent(QQuickItem *item);
};
