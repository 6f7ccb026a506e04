#pragma once

#include <QString>

class QQuickItem;

// Finding Qt Quick items of a screen by their object name, as tests look for buttons, panels and rows.
class QuickItems {
public:
    // The first item of that name in the tree, shown or not; null when none.
    static QQuickItem *find(QQuickItem *root, const QString &name);
    // The first item of that name that is shown (it and every item above it visible); null when none.
    static QQuickItem *findVisible(QQuickItem *root, const QString &name);
    // How many items of that name the tree holds, shown or not.
    static int count(QQuickItem *root, const QString &name);
};
