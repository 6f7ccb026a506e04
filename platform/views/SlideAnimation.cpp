/*
 * Brings a property of an item to a value, directly or through an animation that is a child of the
 * item, then calls back. A count shared by all items answers isAnySliding(), while isSliding()
 * searches the item and its ancestors for running animations.
 */
#include "platform/views/SlideAnimation.h"

#include "platform/views/ShownScreens.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QQuickItem>

#include <memory>
#include <utility>

namespace {

int running = 0;

} // namespace

void SlideAnimation::run(QQuickItem *item, const QByteArray &property, qreal to, bool animated,
                         std::function<void()> done) {
    // Here done runs before run() returns.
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
    // No start value is given, so the slide begins at the property's current value, which callers
    // set beforehand.
    animation->setEndValue(to);
    ++running;
    // Counted down once, whether it finishes or ends with its item.
    auto counted = std::make_shared<bool>(true);
    const auto countDown = [counted] {
        if (std::exchange(*counted, false))
            --running;
    };
    QObject::connect(animation, &QObject::destroyed, countDown);
    QObject::connect(animation, &QPropertyAnimation::finished, animation,
                     [countDown, done = std::move(done)] {
                         // Counted down first, so done no longer finds this slide in
                         // isAnySliding(). If the item ends early, done is not called.
                         countDown();
                         if (done)
                             done();
                         emit ShownScreens::instance().changed();
                     });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool SlideAnimation::isSliding(const QQuickItem *item) {
    for (; item; item = item->parentItem())
        for (const QPropertyAnimation *animation :
             item->findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly))
            if (animation->state() == QAbstractAnimation::Running)
                return true;
    return false;
}

bool SlideAnimation::isAnySliding() {
    return running > 0;
}
