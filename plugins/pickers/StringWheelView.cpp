#include "plugins/pickers/StringWheelView.h"

#include "platform/views/QuickEngine.h"

#include <QQuickItem>

namespace {

constexpr qreal panelZ = 3000; // above every page, its bars and modal screens

QQuickItem *windowLayer(QQuickItem *item) {
    while (item->parentItem())
        item = item->parentItem();
    return item;
}

} // namespace

StringWheelView::StringWheelView(QQuickItem *item, QStringList rows, Selected selected)
    : item_(item), rows_(std::move(rows)), selected_(std::move(selected)) {}

StringWheelView *StringWheelView::show(QQuickItem *window, const QString &title, const QStringList &rows,
                                       const QString &selectedText, Selected selected) {
    if (!window || rows.isEmpty())
        return nullptr;
    QQuickItem *layer = windowLayer(window);
    const QVariantMap properties{{QStringLiteral("title"), title},
                                 {QStringLiteral("rows"), rows},
                                 {QStringLiteral("startRow"), std::max(0, int(rows.indexOf(selectedText)))}};
    QQuickItem *item = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/plugins/pickers/qml/StringWheelView.qml")),
                                           layer, properties);
    if (!item)
        return nullptr;
    auto *view = new StringWheelView(item, rows, std::move(selected));
    view->setParent(item);
    item->setZ(panelZ);
    QuickEngine::fillParent(item);
    connect(item, SIGNAL(doneClicked(int)), view, SLOT(doneTapped(int)));
    connect(item, SIGNAL(dismissRequested()), view, SLOT(close()));
    connect(item, SIGNAL(slidOut()), item, SLOT(deleteLater()));
    QMetaObject::invokeMethod(item, "slideIn");
    return view;
}

void StringWheelView::close() {
    if (!item_ || !open_)
        return;
    open_ = false;
    QMetaObject::invokeMethod(item_, "slideOut");
}

void StringWheelView::doneTapped(int row) {
    if (!open_)
        return;
    const Selected selected = selected_;
    const QString text = rows_.value(row);
    close();
    if (selected)
        selected(text);
}
