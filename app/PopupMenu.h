#pragma once

#include "platform/views/OverlayLayer.h"

#include <QRectF>
#include <QVariantMap>

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

class QQuickItem;

// A menu shown at a point: it dims the whole screen, shows its rows in a panel pointing at the
// point from the edge of the area it was opened from (PopupMenuLayout), and closes when a row or
// the dimmed area is tapped.
class PopupMenu : public OverlayLayer {
    Q_OBJECT
public:
    struct Row {
        QString title;
        QString subtitle;
    };
    using RowChosen = std::function<void(int index)>;
    using Dismissed = std::function<void()>;

    static constexpr qreal rowHeight = 44;
    static constexpr qreal rowWithSubtitleHeight = 56;

    // The point and the source (the area the menu belongs to, kept uncovered; may be empty) are in
    // the view's coordinates. A tapped row closes the menu, then calls the row-chosen callback; the
    // dismissed callback follows every close. Null when the menu cannot be made.
    static PopupMenu *show(QQuickItem *view, const QPointF &point, const QRectF &source,
                           const QList<Row> &rows, RowChosen rowChosen, Dismissed dismissed);

public slots:
    // Closes the menu without choosing a row.
    void dismiss();

private slots:
    void rowTapped(int index);

private:
    PopupMenu(RowChosen rowChosen, Dismissed dismissed);
    // The point and the source in the coordinates of the area the menu is placed in.
    void anchorTo(QQuickItem *view, const QPointF &point, const QRectF &source, QQuickItem *area);
    // The panel's place and the arrow's on a screen of that size, as the component's properties.
    QVariantMap placeOn(const QSizeF &screen) const;
    void relayout();

    RowChosen rowChosen_;
    Dismissed dismissed_;
    QPointF point_;
    QRectF source_;
    qreal panelHeight_ = 0;
};
