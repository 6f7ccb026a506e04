#pragma once

#include "platform/views/OverlayLayer.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

class QQuickItem;

// A menu shown at a point: it dims the whole screen, shows its rows in a panel pointing at the
// point, and closes when a row or the dimmed area is tapped.
class PopupMenu : public OverlayLayer {
    Q_OBJECT
public:
    struct Row {
        QString title;
        QString subtitle;
    };
    using RowChosen = std::function<void(int index)>;
    using Dismissed = std::function<void()>;

    // The point is in the view's coordinates. A tapped row closes the menu, then calls the
    // row-chosen callback; the dismissed callback follows every close. Null when the menu cannot
    // be made.
    static PopupMenu *show(QQuickItem *view, const QPointF &point, const QList<Row> &rows,
                           RowChosen rowChosen, Dismissed dismissed);

public slots:
    // Closes the menu without choosing a row.
    void dismiss();

private slots:
    void rowTapped(int index);

private:
    PopupMenu(RowChosen rowChosen, Dismissed dismissed);

    RowChosen rowChosen_;
    Dismissed dismissed_;
};
