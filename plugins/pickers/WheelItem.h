#pragma once

#include "platform/views/DescribedItem.h"
#include "plugins/pickers/WheelMotion.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>

class QVariantAnimation;

// The Qt Quick item of one wheel (QML type WheelItem of module Lumo.Pickers): it takes the mouse
// and the mouse wheel and moves by WheelMotion; its QML only draws row n at `position` rows from the
// selection line, which runs across the middle. Five rows show. To what reads the screen it is a
// wheel named by its object name.
class WheelItem : public QQuickItem, public DescribedItem {
    Q_OBJECT
    Q_PROPERTY(QStringList rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY positionChanged)
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged)
    Q_PROPERTY(qreal rowHeight READ rowHeight NOTIFY rowHeightChanged)
    Q_PROPERTY(int visibleItemCount READ visibleItemCount CONSTANT)
    Q_PROPERTY(bool moving READ isMoving NOTIFY movingChanged)
public:
    static constexpr int visibleRows = 5;

    explicit WheelItem(QQuickItem *parent = nullptr);

    QStringList rows() const { return rows_; }
    // New rows keep the row on the line where it still exists.
    void setRows(const QStringList &rows);
    int count() const { return int(rows_.size()); }
    int currentIndex() const { return motion_.currentRow(); }
    // Puts the row on the line at once, stopping any motion.
    void setCurrentIndex(int row);
    qreal position() const { return motion_.position(); }
    qreal rowHeight() const { return height() / visibleRows; }
    int visibleItemCount() const { return visibleRows; }
    bool isMoving() const { return moving_; }

    ElementRole elementRole() const override { return ElementRole::Wheel; }
    QString elementName() const override { return objectName(); }
    std::optional<QString> elementValue() const override { return rows_.value(currentIndex()); }
    QStringList elementRows() const override { return rows_; }

signals:
    void rowsChanged();
    void positionChanged();
    void rowHeightChanged();
    void movingChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void glideTo(const WheelMotion::Rest &rest);
    void stopGlide();
    void setMoving(bool moving);

    QStringList rows_;
    WheelMotion motion_;
    QPointer<QVariantAnimation> glide_;
    bool moving_ = false;
    int wheelAngle_ = 0;
};
