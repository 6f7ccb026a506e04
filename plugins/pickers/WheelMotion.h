#pragma once

#include <QList>
#include <QtGlobal>

// How a wheel of rows moves under a finger or a mouse, apart from any drawing. The position is
// counted in rows: row n lies on the selection line at position n. A drag moves the wheel by the
// whole distance dragged once it has passed the drag threshold; on release the wheel keeps the
// drag's speed and slows down at a steady rate, coming to rest on a row; a tap on a row beside the
// line turns that row to the line.
class WheelMotion {
public:
    // Where and how the wheel comes to rest after a release, a scroll or a new row.
    struct Rest {
        int row = 0;
        // Time to glide there on an ease-out curve (zero: at once); at its start the glide has
        // the speed of the drag.
        int durationMs = 0;
    };

    // How fast a flick slows down (points per second per second) and its top speed (points per second).
    static constexpr qreal deceleration = 1500;
    static constexpr qreal maximumSpeed = 2500;
    // A release slower than this (points per second) only settles on the nearest row.
    static constexpr qreal flickSpeed = 100;
    static constexpr int settleMs = 150;

    void setRowCount(int count);
    void setRowHeight(qreal height);
    void setDragThreshold(qreal points) { threshold_ = points; }
    int rowCount() const { return rowCount_; }
    qreal rowHeight() const { return rowHeight_; }

    qreal position() const { return position_; }
    // The row whose centre is nearest the selection line.
    int currentRow() const;
    // Puts a row on the line at once (clamped to the rows).
    void setCurrentRow(int row);
    // Sets the position during a glide.
    void setPosition(qreal position) { position_ = position; }

    // y in points, down the wheel; the selection line at lineY.
    void press(qreal y, qint64 ms);
    // True once the press has become a drag.
    bool move(qreal y, qint64 ms);
    Rest release(qreal y, qint64 ms, qreal lineY);
    bool isDragging() const { return dragging_; }
    // The press was taken away (another item took the mouse): settles on the nearest row.
    Rest cancel();
    // A turn of the mouse wheel by whole rows (positive: on to later rows).
    Rest scroll(int rows) const;

private:
    struct Sample {
        qreal y;
        qint64 ms;
    };

    qreal clamped(qreal position) const;
    int clampedRow(int row) const;
    // Points per second down the wheel over the last moments of the drag.
    qreal releaseSpeed() const;
    Rest glide(int row, qreal speedRowsPerSecond) const;

    int rowCount_ = 0;
    qreal rowHeight_ = 1;
    qreal threshold_ = 10;
    qreal position_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
    qreal pressY_ = 0;
    qreal pressPosition_ = 0;
    QList<Sample> samples_;
};
