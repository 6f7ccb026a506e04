#pragma once

#include "platform/views/DescribedItem.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>

// An image the finger can drag around inside its parent; it never leaves the parent: when the
// parent shrinks (the screen turns), it moves to the nearest edge. A press that does not move is a
// tap. To what reads the screen it is the debug button.
class DragView : public QQuickPaintedItem, public DescribedItem {
    Q_OBJECT
public:
    explicit DragView(const QRectF &frame, QQuickItem *parent = nullptr);
    explicit DragView(const QImage &image, QQuickItem *parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage &image);
    QPointF startPoint() const { return startPoint_; }
    QPointF center() const { return position() + QPointF(width() / 2, height() / 2); }

    // Finger down and finger moved, with the finger's location in the button's own coordinates.
    void fingerDown(const QPointF &location);
    void fingerMoved(const QPointF &location);
    void bringToFront();
    // Puts it at the point, or as near to it as lies inside the parent.
    void moveInside(const QPointF &position);

    void paint(QPainter *painter) override;

    ElementRole elementRole() const override { return ElementRole::DebugButton; }
    QString elementName() const override { return QStringLiteral("Debug"); }

signals:
    // A tap, at its location in the parent's coordinates.
    void tapped(const QPointF &location);
    // A drag ended, with the view's top-left corner in the parent's coordinates.
    void dropped(const QPointF &position);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void setCenter(const QPointF &center);
    QPointF insideParent(const QPointF &center) const;
    void keepInside();

    QImage image_;
    QPointer<QQuickItem> watchedParent_;
    QPointF startPoint_;
    QPointF pressScenePosition_;
    bool pressIsTap_ = false;
};
