/*
 * Finds the description attached to an item and registers the attached type and its role enum with
 * QML.
 */
#include "platform/views/DescribedView.h"

const DescribedView *DescribedView::of(const QQuickItem *item) {
    // False: asking must not attach an empty description to an item that has none.
    return qobject_cast<const DescribedView *>(qmlAttachedPropertiesObject<DescribedView>(item, false));
}

void DescribedView::registerForQml() {
    // The initialiser runs once, so repeated calls register nothing twice.
    static const bool registered = [] {
        qmlRegisterUncreatableMetaObject(ElementRoles::staticMetaObject, "Lumo.Views", 1, 0, "ElementRole",
                                         QStringLiteral("ElementRole holds the roles of screen elements."));
        qmlRegisterUncreatableType<DescribedView>("Lumo.Views", 1, 0, "Described",
                                                  QStringLiteral("Described is attached to views."));
        return true;
    }();
    Q_UNUSED(registered);
}
