/*
 * Paints an image as an item that can be dragged, and turns mouse events into either a tap or a
 * drop. A press records where the item was gripped, each move shifts the centre by the distance
 * from that grip and clamps it to the parent, and the release emits one of the two signals
 * depending on how far the press travelled. The same clamp runs when the item gets a parent and
 * when that parent changes size.
 */
#include "app/DragView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>

DragView::DragView(const QRectF &frame, QQuickItem *parent) : QQuickPaintedItem(parent) {
    setPosition(frame.topLeft());
    setSize(frame.size());
    setAcceptedMouseButtons(Qt::LeftButton);
}

// The item is sized in device-independent units: a 120 pixel wide image with a device pixel ratio
// of 2 gives an item 60 wide.
DragView::DragView(const QImage &image, QQuickItem *parent)
    : DragView(QRectF(QPointF(0, 0), image.deviceIndependentSize()), parent) {
    setImage(image);
}

void DragView::setImage(const QImage &image) {
    image_ = image;
    update();
}

void DragView::paint(QPainter *painter) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), image_);
}

void DragView::fingerDown(const QPointF &location) {
    startPoint_ = location;
    bringToFront();
}

// startPoint_ is not updated here, because locations are in the item's own coordinates, which move
// along with it. Gripped at x 10 with the finger now at 15, the item moves by 5 and the finger is
// over 10 again.
void DragView::fingerMoved(const QPointF &location) {
    // The offset is taken in single precision, as the button's geometry is.
    const QPointF offset(float(location.x() - startPoint_.x()), float(location.y() - startPoint_.y()));
    setCenter(insideParent(center() + offset));
}

QPointF DragView::insideParent(const QPointF &center) const {
    const QQuickItem *parent = parentItem();
    // A parent that has no size yet would clamp the item to a negative place, so the centre is
    // left alone until there is a size.
    if (!parent || parent->width() <= 0 || parent->height() <= 0)
        return center;
    const qreal halfWidth = width() / 2;
    const qreal halfHeight = height() / 2;
    // In a parent 320 wide, an item 60 wide keeps its centre between 30 and 290, so 300 becomes
    // 290.
    return QPointF(std::min(std::max(center.x(), halfWidth), parent->width() - halfWidth),
                   std::min(std::max(center.y(), halfHeight), parent->height() - halfHeight));
}

void DragView::moveInside(const QPointF &position) {
    setCenter(insideParent(position + QPointF(width() / 2, height() / 2)));
}

void DragView::keepInside() {
    moveInside(position());
}

void DragView::itemChange(ItemChange change, const ItemChangeData &value) {
    if (change == ItemParentHasChanged) {
        // Without this the old parent's size changes would still move the item. The QPointer is
        // null when that parent has been destroyed.
        if (watchedParent_)
            disconnect(watchedParent_, nullptr, this, nullptr);
        watchedParent_ = value.item;
        if (value.item) {
            connect(value.item, &QQuickItem::widthChanged, this, &DragView::keepInside);
            connect(value.item, &QQuickItem::heightChanged, this, &DragView::keepInside);
            keepInside();
        }
    }
    QQuickPaintedItem::itemChange(change, value);
}

void DragView::setCenter(const QPointF &center) {
    setPosition(center - QPointF(width() / 2, height() / 2));
}

void DragView::bringToFront() {
    QQuickItem *parent = parentItem();
    if (!parent)
        return;
    const QList<QQuickItem *> siblings = parent->childItems();
    // Ends one above the highest sibling: siblings at 0 and 3 give 4. An item already at 4 stays
    // there, so repeated presses do not raise it further.
    qreal topZ = z();
    for (const QQuickItem *sibling : siblings)
        if (sibling != this)
            topZ = std::max(topZ, sibling->z() + 1);
    setZ(topZ);
    if (siblings.last() != this)
        stackAfter(siblings.last());
}

void DragView::mousePressEvent(QMouseEvent *event) {
    // Travel is measured in the scene, since the position within the item hardly changes while the
    // item follows the finger.
    pressScenePosition_ = event->scenePosition();
    pressIsTap_ = true;
    // Keeps an item above, such as a flickable, from taking the drag over.
    setKeepMouseGrab(true);
    fingerDown(event->position());
    event->accept();
}

void DragView::mouseMoveEvent(QMouseEvent *event) {
    // A mouse or finger trembles a little on a tap; only a move past the drag distance ends the tap.
    const qreal travel = (event->scenePosition() - pressScenePosition_).manhattanLength();
    // Once cleared, the flag stays so until the next press: a drag that returns to its start is
    // still a drop.
    if (travel >= QGuiApplication::styleHints()->startDragDistance())
        pressIsTap_ = false;
    fingerMoved(event->position());
    event->accept();
}

void DragView::mouseReleaseEvent(QMouseEvent *event) {
    setKeepMouseGrab(false);
    if (pressIsTap_)
        emit tapped(mapToItem(parentItem(), event->position()));
    else
        emit dropped(position());
    pressIsTap_ = false;
    event->accept();
}

// The grab is gone, so the press is forgotten here with neither signal emitted.
void DragView::mouseUngrabEvent() {
    setKeepMouseGrab(false);
    pressIsTap_ = false;
}
