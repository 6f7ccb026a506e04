#pragma once

#include <QRectF>
#include <QUrl>
#include <QVariantMap>

#include <functional>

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
    // Where an item lies within the rectangle of the area it covers (in its parent's coordinates).
    using Placement = std::function<QRectF(const QRectF &area)>;
    // Keeps the item over the area (its parent, or an item beside it), placed there by the
    // placement, now and whenever the area moves or is resized, as when the screen turns, until
    // the item leaves its parent or is covered again. Native screens take their size this way.
    static void cover(QQuickItem *item, QQuickItem *area, const Placement &placement = {});
    // Keeps the item's geometry equal to its parent's, now and on every resize.
    static void fillParent(QQuickItem *item);
};
