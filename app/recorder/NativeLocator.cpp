#include "app/recorder/NativeLocator.h"

namespace {

// Screens that hold others: a point on them names what lies in them, not the screen.
bool isContainer(const QString &role) {
    return role == QLatin1String("sheet") || role == QLatin1String("alert") ||
           role == QLatin1String("overlay");
}

} // namespace

QJsonObject NativeLocator::choose(const QList<ScreenElement> &screen, const ScreenElement &target) {
    if (!target.name.isEmpty()) {
        const auto same = std::count_if(screen.begin(), screen.end(), [&](const ScreenElement &element) {
            return element.role == target.role && element.name == target.name;
        });
        if (same == 1)
            return {{QStringLiteral("role"), target.role}, {QStringLiteral("name"), target.name}};
    }
    const QPointF centre = target.rect.center();
    return {{QStringLiteral("x"), qRound(centre.x())}, {QStringLiteral("y"), qRound(centre.y())}};
}

const ScreenElement *NativeLocator::at(const QList<ScreenElement> &screen, const QPointF &point) {
    const ScreenElement *container = nullptr;
    for (const ScreenElement &element : screen) {
        if (!element.rect.contains(point))
            continue;
        if (isContainer(element.role)) {
            if (!container)
                container = &element;
            continue;
        }
        // What lies outside the screen over it (the page under a sheet) is hidden there.
        return container && !container->rect.contains(element.rect) ? container : &element;
    }
    return container;
}
