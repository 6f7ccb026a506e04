/*
 * Tracks the screens that are up in one list and those still sliding away in another. show() adds
 * to the first, settle() marks an entry as resting, and close() takes it out, moving it to the
 * second list if it still slides; gone() then drops it there. Listeners hear shown or closed for
 * the single screen and changed after each step. An item destroyed without these calls is swept
 * out through its destroyed signal.
 */
#include "platform/views/ShownScreens.h"

#include <QFileInfo>
#include <QQmlContext>
#include <QUrl>

#include <algorithm>

ShownScreens &ShownScreens::instance() {
    static ShownScreens screens;
    return screens;
}

QString ShownScreens::nameOf(const QQuickItem *item) {
    if (!item)
        return {};
    const QQmlContext *context = qmlContext(item);
    // A base URL ending in /qml/NavigationBar.qml gives NavigationBar. An item without such a file
    // takes the first name found among its children, depth first.
    const QString file = context ? context->baseUrl().path() : QString();
    if (file.endsWith(QLatin1String(".qml")))
        return QFileInfo(file).completeBaseName();
    for (const QQuickItem *child : item->childItems())
        if (const QString name = nameOf(child); !name.isEmpty())
            return name;
    return {};
}

qsizetype ShownScreens::indexOf(const QQuickItem *item) const {
    for (qsizetype i = 0; i < screens_.size(); ++i)
        if (screens_.at(i).item == item)
            return i;
    return -1;
}

void ShownScreens::show(QQuickItem *item, std::function<void()> close, bool settled) {
    if (!item || indexOf(item) >= 0)
        return;
    Screen screen{item, nameOf(item), settled, std::move(close)};
    // An item that ends without a word has closed.
    connect(item, &QObject::destroyed, this, &ShownScreens::forgetEnded);
    screens_.append(screen);
    // A screen that moves in is announced once it rests, whole.
    if (settled)
        emit shown(screen.name, true);
    emit changed();
}

void ShownScreens::settle(QQuickItem *item) {
    const qsizetype index = indexOf(item);
    if (index < 0 || screens_[index].settled)
        return;
    screens_[index].settled = true;
    emit shown(screens_[index].name, true);
    emit changed();
}

void ShownScreens::close(QQuickItem *item, bool settled) {
    const qsizetype index = indexOf(item);
    if (index < 0)
        return;
    // Taken out before the signals, so listeners already find the screen gone. A slide gives
    // closed twice, with false here and true from gone(); closing at once gives it once, with
    // true.
    const QString name = screens_.takeAt(index).name;
    if (!settled)
        leaving_.append({item, name});
    emit closed(name, settled);
    emit changed();
}

void ShownScreens::gone(QQuickItem *item) {
    for (qsizetype i = 0; i < leaving_.size(); ++i) {
        if (leaving_.at(i).first != item)
            continue;
        emit closed(leaving_.takeAt(i).second, true);
        emit changed();
        return;
    }
}

// When destroyed is sent, QPointers to the object are already null, so ended entries are found by
// that. The loops run backwards because takeAt() shifts the later entries.
void ShownScreens::forgetEnded() {
    for (qsizetype i = screens_.size() - 1; i >= 0; --i)
        if (!screens_.at(i).item)
            emit closed(screens_.takeAt(i).name, true);
    for (qsizetype i = leaving_.size() - 1; i >= 0; --i)
        if (!leaving_.at(i).first)
            emit closed(leaving_.takeAt(i).second, true);
    emit changed();
}

// Climbs from the item to the nearest listed screen. The result points into the list and holds
// only until the list changes.
const ShownScreens::Screen *ShownScreens::screenOf(const QQuickItem *item) const {
    for (; item; item = item->parentItem())
        for (const Screen &screen : screens_)
            if (screen.item == item)
                return &screen;
    return nullptr;
}

bool ShownScreens::isShown(const QQuickItem *screenItem) const {
    return indexOf(screenItem) >= 0;
}

bool ShownScreens::isAtRest() const {
    return leaving_.isEmpty() &&
           std::all_of(screens_.begin(), screens_.end(), [](const Screen &screen) { return screen.settled; });
}

bool ShownScreens::isMoving(const QQuickItem *screenItem) const {
    const qsizetype index = indexOf(screenItem);
    // A listed screen moves until it settles; one in the leaving list always counts as moving.
    if (index >= 0)
        return !screens_.at(index).settled;
    return std::any_of(leaving_.begin(), leaving_.end(),
                       [screenItem](const auto &leaving) { return leaving.first == screenItem; });
}

void ShownScreens::closeAll() {
    while (!screens_.isEmpty()) {
        // Removed before its callback runs, so a close() made from there finds no entry and closed
        // is not sent twice.
        const Screen screen = screens_.takeLast();
        emit closed(screen.name, true);
        if (screen.close)
            screen.close();
    }
    leaving_.clear();
    emit changed();
}
