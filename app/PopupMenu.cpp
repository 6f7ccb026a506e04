#include "app/PopupMenu.h"

#include <QQuickItem>
#include <QVariantList>

namespace {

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
    auto *menu = new PopupMenu(std::move(rowChosen), std::move(dismissed));
    if (!menu->open(view, QUrl(QStringLiteral("qrc:/lumo/app/qml/PopupMenu.qml")),
                    {{QStringLiteral("rows"), rowList(rows)}})) {
        delete menu;
        return nullptr;
    }
    menu->item()->setProperty("anchorPoint", view->mapToItem(menu->item(), point));
    connect(menu->item(), SIGNAL(rowChosen(int)), menu, SLOT(rowTapped(int)));
    connect(menu->item(), SIGNAL(dismissRequested()), menu, SLOT(dismiss()));
    return menu;
}

void PopupMenu::rowTapped(int index) {
    const RowChosen chosen = std::exchange(rowChosen_, {});
    const Dismissed dismissed = std::exchange(dismissed_, {});
    if (!close())
        return;
    if (chosen)
        chosen(index);
    if (dismissed)
        dismissed();
}

void PopupMenu::dismiss() {
    const Dismissed dismissed = std::exchange(dismissed_, {});
    rowChosen_ = {};
    if (close() && dismissed)
        dismissed();
}
