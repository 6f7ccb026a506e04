#pragma once

#include "core/ChromiumPageInput.h"

#include <QImage>
#include <QMetaObject>
#include <QQuickItem>
#include <QRectF>

// A Chromium page on the device screen, in the web view's place in the page stack: it fills its
// parent as the QtWebEngine view does, tells what reads the screen that it is a web page, draws the
// page's latest frame and gives the page the window's input (ChromiumPageInput). A press on it reaches
// it as a finger's touch (WebTouchInput), from the window's mouse or the automation endpoint alike.
class ChromiumPageItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
public:
    explicit ChromiumPageItem(ChromiumPageInput::Command command);

    QString title() const { return title_; }
    void setTitle(const QString &title);
    void setAddress(const QString &address);
    // The page's picture and the part of the view it covers, in points.
    void showFrame(const QImage &frame, const QRectF &area);
    const QImage &frame() const { return frame_; }

signals:
    void titleChanged();
    // A new frame of the page is to be drawn.
    void frameShown();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void touchEvent(QTouchEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void fillParent();

    ChromiumPageInput input_;
    QString title_;
    QImage frame_;
    QImage blankFrame_{1, 1, QImage::Format_RGB32};
    QRectF frameArea_;
    bool frameChanged_ = false;
    QMetaObject::Connection parentWidth_;
    QMetaObject::Connection parentHeight_;
};
