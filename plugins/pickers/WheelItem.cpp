/*
 * Connects Qt Quick input to WheelMotion, which does all the arithmetic on positions and rows.
 * Presses and drags move the wheel directly, while a release, a lost grab or a turn of the mouse
 * wheel yields a Rest that glideTo carries out, animated or at once. QML follows through the
 * change signals, and moving_ tells it whether a drag or glide is under way.
 */
#include "plugins/pickers/WheelItem.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QtQml>

namespace {

void registerWheelItem() {
    qmlRegisterType<WheelItem>("Lumo.Pickers", 1, 0, "WheelItem");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerWheelItem)

WheelItem::WheelItem(QQuickItem *parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setClip(true);
    motion_.setDragThreshold(QGuiApplication::styleHints()->startDragDistance());
}

void WheelItem::setRows(const QStringList &rows) {
    if (rows == rows_)
        return;
    const int row = motion_.currentRow();
    rows_ = rows;
    motion_.setRowCount(int(rows.size()));
    // A resting wheel goes back to a whole row, clamped to the new rows: with 31 rows cut to 28,
    // row 30 becomes row 27. A wheel in motion is not snapped here, so a drag keeps its fractional
    // position.
    if (!moving_)
        motion_.setCurrentRow(row);
    emit rowsChanged();
    emit positionChanged();
}

void WheelItem::setCurrentIndex(int row) {
    stopGlide();
    motion_.setCurrentRow(row);
    setMoving(false);
    emit positionChanged();
}

void WheelItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.height() != oldGeometry.height()) {
        motion_.setRowHeight(rowHeight());
        emit rowHeightChanged();
    }
}

void WheelItem::mousePressEvent(QMouseEvent *event) {
    // A press catches a gliding wheel where it is.
    stopGlide();
    setMoving(false);
    motion_.press(event->position().y(), qint64(event->timestamp()));
    event->accept();
}

void WheelItem::mouseMoveEvent(QMouseEvent *event) {
    if (motion_.move(event->position().y(), qint64(event->timestamp()))) {
        // From here on the press is a drag, so a surrounding item such as a Flickable must not
        // take the mouse over.
        setKeepMouseGrab(true);
        setMoving(true);
        emit positionChanged();
    }
    event->accept();
}

void WheelItem::mouseReleaseEvent(QMouseEvent *event) {
    setKeepMouseGrab(false);
    glideTo(motion_.release(event->position().y(), qint64(event->timestamp()), height() / 2));
    event->accept();
}

void WheelItem::mouseUngrabEvent() {
    setKeepMouseGrab(false);
    // An ordinary release has already ended the drag in motion_, so only a drag that was
    // interrupted glides from here.
    if (motion_.isDragging())
        glideTo(motion_.cancel());
}

void WheelItem::wheelEvent(QWheelEvent *event) {
    // One row per notch of the mouse wheel; turning it away from the user brings earlier rows.
    wheelAngle_ += event->angleDelta().y();
    // Fine-grained devices send parts of a notch, so the remainder is carried over: three events
    // of 50 add up to 150, which gives one row and leaves 30.
    const int rows = wheelAngle_ / 120;
    wheelAngle_ -= rows * 120;
    if (rows != 0)
        glideTo(motion_.scroll(-rows));
    event->accept();
}

void WheelItem::glideTo(const WheelMotion::Rest &rest) {
    stopGlide();
    // Nothing to animate. The row is set before moving turns false, so a handler of movingChanged
    // reads the final row.
    if (rest.durationMs == 0) {
        motion_.setCurrentRow(rest.row);
        emit positionChanged();
        setMoving(false);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(motion_.position());
    animation->setEndValue(qreal(rest.row));
    animation->setDuration(rest.durationMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        motion_.setPosition(value.toReal());
        emit positionChanged();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, row = rest.row] {
        motion_.setCurrentRow(row);
        emit positionChanged();
        setMoving(false);
    });
    glide_ = animation;
    setMoving(true);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void WheelItem::stopGlide() {
    if (!glide_)
        return;
    // Disconnecting before the stop keeps the old glide from moving the wheel or ending the motion
    // of its successor. moving_ stays as it was; the caller sets it.
    glide_->disconnect(this);
    glide_->stop();
}

void WheelItem::setMoving(bool moving) {
    if (moving == moving_)
        return;
    moving_ = moving;
    emit movingChanged();
}
