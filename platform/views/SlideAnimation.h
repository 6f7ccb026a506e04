#pragma once

#include <QByteArray>

#include <functional>

class QQuickItem;

// The one transition of the system: items slide along x (push and pop) or y (modal screens).
class SlideAnimation {
public:
    static constexpr int durationMs = 300;
    // Moves the property to the value, animated or at once, then calls done.
    static void run(QQuickItem *item, const QByteArray &property, qreal to, bool animated,
                    std::function<void()> done = {});
    // Whether the item or one that holds it is sliding now.
    static bool isSliding(const QQuickItem *item);
    static bool isAnySliding();
};
