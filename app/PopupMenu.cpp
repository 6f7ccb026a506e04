/*
 * Builds a menu overlay from a list of rows, places it, and reports how it ended through two
 * callbacks. show() measures the rows, computes a first placement for the QML component, opens it,
 * then anchors it again in the overlay's own coordinates and follows its size from there. A tap on
 * a row or a dismissal empties the callbacks before closing.
 */
#include "app/PopupMenu.h"

#include "app/PopupMenuLayout.h"

#include <QQuickItem>
#include <QVariantList>

namespace {

qreal heightOf(const PopupMenu::Row &row) {
    return row.subtitle.isEmpty() ? PopupMenu::rowHeight : PopupMenu::rowWithSubtitleHeight;
}

QVariantList rowList(const QList<PopupMenu::Row> &rows) {
    QVariantList list;
    for (const PopupMenu::Row &row : rows)
        list.append(QVariantMap{{QStringLiteral("title"), row.title},
                                {QStringLiteral("subtitle"), row.subtitle},
                                {QStringLiteral("height"), heightOf(row)}});
    return list;
}

} // namespace

PopupMenu::PopupMenu(RowChosen rowChosen, Dismissed dismissed)
    : rowChosen_(std::move(rowChosen)), dismissed_(std::move(dismissed)) {}

PopupMenu *PopupMenu::show(QQuickItem *view, const QPointF &point, const QRectF &source,
                           const QList<Row> &rows, RowChosen rowChosen, Dismissed dismissed) {
    if (!view)
        return nullptr;
    auto *menu = new PopupMenu(std::move(rowChosen), std::move(dismissed));
    // The height has to be known before placeOn() runs: two plain rows and one with a subtitle
    // make 44 + 44 + 56 = 144.
    for (const Row &row : rows)
        menu->panelHeight_ += heightOf(row);
    // Placed from the start on the whole screen, so that the rows are laid out as they are made;
    // placed again in the overlay's own area once it is there.
    QQuickItem *screen = screenOf(view);
    menu->anchorTo(view, point, source, screen);
    QVariantMap properties = menu->placeOn(screen->size());
    properties.insert(QStringLiteral("rows"), rowList(rows));
    // A menu that did not open is deleted here, and neither callback is called.
    if (!menu->open(view, QUrl(QStringLiteral("qrc:/lumo/app/qml/PopupMenu.qml")), properties)) {
        delete menu;
        return nullptr;
    }
    menu->anchorTo(view, point, source, menu->item());
    menu->relayout();
    // These two signals belong to the QML component and have no C++ member to point at, so they
    // are connected by name.
    connect(menu->item(), SIGNAL(rowChosen(int)), menu, SLOT(rowTapped(int)));
    connect(menu->item(), SIGNAL(dismissRequested()), menu, SLOT(dismiss()));
    connect(menu->item(), &QQuickItem::widthChanged, menu, &PopupMenu::relayout);
    connect(menu->item(), &QQuickItem::heightChanged, menu, &PopupMenu::relayout);
    return menu;
}

void PopupMenu::anchorTo(QQuickItem *view, const QPointF &point, const QRectF &source, QQuickItem *area) {
    point_ = view->mapToItem(area, point);
    // An empty source stays empty, which makes the layout use the point instead.
    source_ = source.isEmpty() ? QRectF() : view->mapRectToItem(area, source);
}

QVariantMap PopupMenu::placeOn(const QSizeF &screen) const {
    const PopupMenuLayout layout = PopupMenuLayout::forScreen(screen, point_, source_, panelHeight_);
    return {{QStringLiteral("anchorPoint"), point_},
            {QStringLiteral("panelRect"), layout.panel},
            {QStringLiteral("arrowTip"), layout.arrowTip},
            {QStringLiteral("opensBelow"), layout.opensBelow}};
}

void PopupMenu::relayout() {
    if (!item())
        return;
    const QVariantMap placed = placeOn(item()->size());
    // The keys from placeOn() are the component's property names, so the two have to be changed
    // together.
    for (auto it = placed.cbegin(); it != placed.cend(); ++it)
        item()->setProperty(it.key().toUtf8().constData(), it.value());
}

void PopupMenu::rowTapped(int index) {
    // Taking the callbacks out first means that a second tap or a dismissal finds them empty, and
    // that nothing after close() reads a member. When close() answers false, neither is called.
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
    // Dropped so that a row tap arriving later chooses nothing.
    rowChosen_ = {};
    if (close() && dismissed)
        dismissed();
}
