#include "platform/views/SlideAnimation.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QQuickItem>

void SlideAnimation::run(QQuickItem *item, const QByteArray &property, qreal to, bool animated,
                         std::function<void()> done) {
    if (!animated) {
        item->setProperty(property.constData(), to);
        if (done)
            done();
        return;
    }
    // Owned by the item, so that it ends with the item.
    auto *animation = new QPropertyAnimation(item, property, item);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(to);
    QObject::connect(animation, &QPropertyAnimation::finished, animation, [done = std::move(done)] {
        if (done)
            done();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
