#include "app/PopupMenu.h"

#include "platform/views/QuickEngine.h"

#include <QQuickItem>
#include <QVariantList>

namespace {

constexpr qreal menuLayerZ = 3000; // above modal screens and the status bar

QQuickItem *screenLayer(QQuickItem *item) {
    while (item->parentItem())
        item = item->parentItem();
    return item;
}

QVariantList rowList(const QList<PopupMenu::Row> &rows) {
    QVariantList list;
    for (const PopupMenu::Row &row : rows)
        list.append(
            QVariantMap{{QStringLiteral("title"), row.title}, {QStringLiteral("subtitle"), row.subtitle}});
    return list;
}

} // namespace

PopupMenu::PopupMenu(RowChosen rowChosen, Dismissed dismissed)
    : rowChosen_(std::move(rowChosen)), dismissed_(std::move(dismissed)) {}

PopupMenu *PopupMenu::show(QQuickItem *view, const QPointF &point, const QList<Row> &rows,
                           RowChosen rowChosen, Dismissed dismissed) {
    if (!view)
        return nullptr;
    QQuickItem *layer = screenLayer(view);
    const QVariantMap properties{{QStringLiteral("anchorPoint"), view->mapToItem(layer, point)},
                                 {QStringLiteral("rows"), rowList(rows)}};
    QQuickItem *item =
        QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/app/qml/PopupMenu.qml")), layer, properties);
    if (!item)
        return nullptr;
    // The menu goes with the screen it covers.
    auto *menu = new PopupMenu(std::move(rowChosen), std::move(dismissed));
    menu->setParent(layer);
    menu->item_ = item;
    item->setParent(menu);
    item->setZ(menuLayerZ);
    QuickEngine::fillParent(item);
    connect(item, SIGNAL(rowChosen(int)), menu, SLOT(rowTapped(int)));
    connect(item, SIGNAL(dismissRequested()), menu, SLOT(dismiss()));
    return menu;
}

void PopupMenu::rowTapped(int index) {
    const RowChosen chosen = rowChosen_;
    const Dismissed dismissed = dismissed_;
    if (!close())
        return;
    if (chosen)
        chosen(index);
    if (dismissed)
        dismissed();
}

void PopupMenu::dismiss() {
    const Dismissed dismissed = dismissed_;
    if (close() && dismissed)
        dismissed();
}

bool PopupMenu::close() {
    if (!item_)
        return false;
    item_->setVisible(false);
    item_->setParentItem(nullptr);
    item_->deleteLater();
    item_ = nullptr;
    rowChosen_ = {};
    dismissed_ = {};
    deleteLater();
    return true;
}
