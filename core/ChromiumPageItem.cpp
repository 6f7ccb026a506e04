#include "core/ChromiumPageItem.h"

#include "platform/views/DescribedView.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QTouchEvent>

namespace {

DescribedView *describedOf(QQuickItem *item) {
    DescribedView::registerForQml();
    return qobject_cast<DescribedView *>(qmlAttachedPropertiesObject<DescribedView>(item, true));
}

} // namespace

ChromiumPageItem::ChromiumPageItem(ChromiumPageInput::Command command) : input_(std::move(command)) {
    blankFrame_.fill(Qt::white);
    setFlag(ItemHasContents);
    setFlag(ItemAcceptsInputMethod);
    setFlag(ItemIsFocusScope);
    setAcceptTouchEvents(true);
    setClip(true);
    if (DescribedView *described = describedOf(this)) {
        described->setRole(ElementRole::WebPage);
        described->setArea(this);
    }
}

void ChromiumPageItem::setTitle(const QString &title) {
    if (title == title_)
        return;
    title_ = title;
    if (DescribedView *described = describedOf(this))
        described->setName(title);
    emit titleChanged();
}

void ChromiumPageItem::setAddress(const QString &address) {
    if (DescribedView *described = describedOf(this))
        described->setText(address);
}

void ChromiumPageItem::showFrame(const QImage &frame, const QRectF &area) {
    frame_ = frame;
    frameArea_ = area;
    frameChanged_ = true;
    update();
    emit frameShown();
}

// Before its first frame the page is blank white, as a new web view is.
QSGNode *ChromiumPageItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    const bool blank = frame_.isNull();
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        frameChanged_ = true;
    }
    if (frameChanged_) {
        node->setTexture(window()->createTextureFromImage(blank ? blankFrame_ : frame_));
        frameChanged_ = false;
    }
    node->setRect(blank ? boundingRect() : frameArea_);
    return node;
}

void ChromiumPageItem::itemChange(ItemChange change, const ItemChangeData &value) {
    if (change == ItemParentHasChanged)
        fillParent();
    QQuickItem::itemChange(change, value);
}

// The view fills its parent, as the other engine's does, whatever size the parent takes later.
void ChromiumPageItem::fillParent() {
    disconnect(parentWidth_);
    disconnect(parentHeight_);
    QQuickItem *parent = parentItem();
    if (!parent)
        return;
    const auto follow = [this, parent] { setSize(parent->size()); };
    parentWidth_ = connect(parent, &QQuickItem::widthChanged, this, follow);
    parentHeight_ = connect(parent, &QQuickItem::heightChanged, this, follow);
    follow();
}

// A finger that lands on the page gives it the keyboard too, as a tap into a field does on a phone.
void ChromiumPageItem::touchEvent(QTouchEvent *event) {
    if (event->type() == QEvent::TouchBegin)
        forceActiveFocus(Qt::MouseFocusReason);
    input_.touch(*event);
    event->accept();
}

void ChromiumPageItem::wheelEvent(QWheelEvent *event) {
    input_.wheel(*event);
    event->accept();
}

void ChromiumPageItem::keyPressEvent(QKeyEvent *event) {
    event->setAccepted(input_.key(*event));
}

void ChromiumPageItem::keyReleaseEvent(QKeyEvent *event) {
    event->setAccepted(input_.key(*event));
}

void ChromiumPageItem::inputMethodEvent(QInputMethodEvent *event) {
    input_.inputMethod(*event);
    event->accept();
}

// The page does not tell where its caret is: an input method places itself at the view's centre.
QVariant ChromiumPageItem::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return QRectF(width() / 2, height() / 2, 1, 1);
    case Qt::ImHints:
        return int(Qt::ImhNone);
    default:
        return QQuickItem::inputMethodQuery(query);
    }
}
