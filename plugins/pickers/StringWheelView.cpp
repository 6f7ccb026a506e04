/*
 * Opens a one-wheel text chooser as an overlay and hands the chosen text to a callback. The static
 * show() builds the view, opens its QML, and connects the panel's signals before starting the
 * slide in. Confirming and dismissing both leave through the overlay's close(), but only
 * confirming calls back.
 */
#include "plugins/pickers/StringWheelView.h"

#include "platform/device/DeviceProfile.h"

#include <QQuickItem>

StringWheelView::StringWheelView(QStringList rows, Selected selected)
    : rows_(std::move(rows)), selected_(std::move(selected)) {}

StringWheelView *StringWheelView::show(QQuickItem *window, const QString &title, const QStringList &rows,
                                       const QString &selectedText, Selected selected) {
    if (rows.isEmpty())
        return nullptr;
    auto *view = new StringWheelView(rows, std::move(selected));
    // indexOf() gives -1 for a text that is not in the list, and max() turns that into row 0.
    const QVariantMap properties{{QStringLiteral("title"), title},
                                 {QStringLiteral("rows"), rows},
                                 {QStringLiteral("startRow"), std::max(0, int(rows.indexOf(selectedText)))},
                                 {QStringLiteral("centred"), DeviceProfile::current().isPad()}};
    if (!view->open(window, QUrl(QStringLiteral("qrc:/lumo/plugins/pickers/qml/StringWheelView.qml")),
                    properties)) {
        delete view;
        return nullptr;
    }
    connect(view->item(), SIGNAL(doneTapped(int)), view, SLOT(doneTapped(int)));
    connect(view->item(), SIGNAL(dismissRequested()), view, SLOT(dismiss()));
    QMetaObject::invokeMethod(view->item(), "slideIn");
    return view;
}

void StringWheelView::dismiss() {
    close(Leave::SlidingAway);
}

void StringWheelView::doneTapped(int row) {
    // Emptying the member first means a second tap finds no callback, so the choice is reported at
    // most once.
    const Selected selected = std::exchange(selected_, {});
    if (!close(Leave::SlidingAway))
        return;
    // value() yields an empty string for a row outside the list instead of failing.
    if (selected)
        selected(rows_.value(row));
}
