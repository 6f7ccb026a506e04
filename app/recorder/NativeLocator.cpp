#include "app/recorder/NativeLocator.h"

QJsonObject NativeLocator::choose(const QList<ScreenElement> &screen, const ScreenElement &target) {
    if (!target.name.isEmpty()) {
        const auto same = std::count_if(screen.begin(), screen.end(), [&](const ScreenElement &element) {
            return element.role == target.role && element.name == target.name;
        });
        if (same == 1)
            return {{QStringLiteral("role"), roleName(target.role)}, {QStringLiteral("name"), target.name}};
    }
    const QPointF centre = target.rect.center();
    return {{QStringLiteral("x"), qRound(centre.x())}, {QStringLiteral("y"), qRound(centre.y())}};
}

QJsonObject NativeLocator::forTap(const QList<ScreenElement> &screen, const ScreenElement &target,
                                  const QPointF &point) {
    if (holdsOtherElements(target.role))
        return {{QStringLiteral("x"), qRound(point.x())}, {QStringLiteral("y"), qRound(point.y())}};
    return choose(screen, target);
}

// The smallest element there is the most specific (a floating button over a page), but a text that
// something a person acts on shows (a button's label) is named by that. What a sheet covers is not
// on the screen's list at all.
const ScreenElement *NativeLocator::at(const QList<ScreenElement> &screen, const QPointF &point) {
    const ScreenElement *container = nullptr;
    const ScreenElement *smallest = nullptr;
    const ScreenElement *smallestText = nullptr;
    const auto area = [](const ScreenElement &e) { return e.rect.width() * e.rect.height(); };
    for (const ScreenElement &element : screen) {
        if (!element.rect.contains(point))
            continue;
        if (holdsOtherElements(element.role)) {
            if (!container)
                container = &element;
            continue;
        }
        const ScreenElement *&best = element.role == ElementRole::Text ? smallestText : smallest;
        if (!best || area(element) < area(*best))
            best = &element;
    }
    if (smallestText &&
        (!smallest || !smallest->rect.contains(smallestText->rect) || smallest->role == ElementRole::WebPage))
        return smallestText;
    return smallest ? smallest : container;
}
