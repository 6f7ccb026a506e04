/*
 * Searches an item tree depth first, testing each item before its children, so the first match is
 * the one met first in childItems() order. The root itself takes part and must not be null.
 */
#include "QuickItems.h"

#include <QQuickItem>

QQuickItem *QuickItems::find(QQuickItem *root, const QString &name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = find(child, name))
            return found;
    return nullptr;
}

// An item is shown only when its parent is, so hidden branches need no search.
QQuickItem *QuickItems::findVisible(QQuickItem *root, const QString &name) {
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findVisible(child, name))
            return found;
    return nullptr;
}

int QuickItems::count(QQuickItem *root, const QString &name) {
    // The search goes on below a match, so nested items of the same name count too.
    int count = root->objectName() == name ? 1 : 0;
    for (QQuickItem *child : root->childItems())
        count += QuickItems::count(child, name);
    return count;
}
