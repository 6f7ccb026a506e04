#pragma once

#include "app/screens/ScreenElement.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>

#include <optional>

// Reads the native elements a person can see on the simulated screen by walking its Qt Quick items,
// top-most first. A view of ours says what it is as a DescribedItem; a Qt Quick item by its
// Accessible role and name where it sets them; otherwise its type does (text, text input, web view,
// a mouse area with a label). An element covered by
// another screen (a dimmed layer, a sheet) is not seen. Ids stay the same while the item lives.
class ScreenReader {
public:
    // The device screen's item: its coordinates are the screen's points. Everything in its window
    // is read.
    explicit ScreenReader(QQuickItem *screen) : screen_(screen) {}

    QList<ScreenElement> read();

    // A wheel's row texts.
    static QStringList wheelRows(const QQuickItem *wheel);

private:
    void visit(QQuickItem *item, QList<ScreenElement> &found);
    std::optional<ScreenElement> classify(QQuickItem *item, bool *descend) const;
    std::optional<ScreenElement> fromDescribed(QQuickItem *item, bool *descend) const;
    std::optional<ScreenElement> fromAccessible(QQuickItem *item, bool *descend) const;
    std::optional<ScreenElement> fromType(QQuickItem *item, bool *descend) const;
    bool isSeen(QQuickItem *item, const QRectF &rect) const;
    QRectF rectOf(const QQuickItem *item) const;
    QString idOf(QQuickItem *item);

    QPointer<QQuickItem> screen_;
    QHash<QQuickItem *, QPair<QPointer<QQuickItem>, QString>> ids_;
    int nextId_ = 1;
};
