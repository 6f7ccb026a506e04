#include "platform/views/ActionSheet.h"

#include "platform/views/QuickEngine.h"

namespace {

constexpr qreal sheetLayerZ = 3000; // above modal screens and the status bar

QQuickItem *screenLayer(QQuickItem *item) {
    while (item->parentItem())
        item = item->parentItem();
    return item;
}

} // namespace

ActionSheet *ActionSheet::show(QQuickItem *view, const QStringList &buttons, const QString &cancelTitle,
                               Chosen chosen) {
    if (!view)
        return nullptr;
    QQuickItem *layer = screenLayer(view);
    QQuickItem *item = QuickEngine::create(
        QUrl(QStringLiteral("qrc:/lumo/platform/views/qml/ActionSheet.qml")), layer,
        {{QStringLiteral("buttons"), buttons}, {QStringLiteral("cancelTitle"), cancelTitle}});
    if (!item)
        return nullptr;
    auto *sheet = new ActionSheet(int(buttons.size()), std::move(chosen));
    sheet->setParent(layer);
    sheet->item_ = item;
    item->setParent(sheet);
    item->setZ(sheetLayerZ);
    QuickEngine::fillParent(item);
    connect(item, SIGNAL(chosen(int)), sheet, SLOT(choose(int)));
    return sheet;
}

void ActionSheet::choose(int index) {
    if (!item_)
        return;
    item_->setVisible(false);
    item_->setParentItem(nullptr);
    item_->deleteLater();
    item_ = nullptr;
    deleteLater();
    if (const Chosen chosen = std::exchange(chosen_, {}))
        chosen(index);
}
