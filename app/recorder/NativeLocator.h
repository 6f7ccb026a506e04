#pragma once

#include "app/screens/ScreenElement.h"

#include <QJsonObject>
#include <QList>

// The locator the recorder writes for a native element: {role, name} when no other element on the
// screen has both, {name} alone never (a role makes it read and fail better), else the element's
// centre point.
class NativeLocator {
public:
    static QJsonObject choose(const QList<ScreenElement> &screen, const ScreenElement &target);
    // A tap at a point on that element: on a sheet, an alert or an overlay beside what it holds,
    // the point itself.
    static QJsonObject forTap(const QList<ScreenElement> &screen, const ScreenElement &target,
                              const QPointF &point);
    // The top-most element at a point of the screen that a person can act on or read (the screen
    // itself, a sheet or an alert, where nothing in it is there); none on empty space.
    static const ScreenElement *at(const QList<ScreenElement> &screen, const QPointF &point);
};
