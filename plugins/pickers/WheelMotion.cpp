/*
 * Turns pointer positions and times into a wheel position counted in rows. press records the
 * starting point, move shifts the position from there, and release or cancel ends the press with a
 * Rest, the row and duration of the closing glide. The Rest only describes that glide: the caller
 * has to run it and feed the position back through setPosition or setCurrentRow.
 */
#include "plugins/pickers/WheelMotion.h"

#include <algorithm>
#include <cmath>

namespace {

// Only the last moments of a drag give its speed at release.
constexpr qint64 speedWindowMs = 100;

} // namespace

void WheelMotion::setRowCount(int count) {
    rowCount_ = std::max(0, count);
    position_ = clamped(position_);
}

void WheelMotion::setRowHeight(qreal height) {
    // Drags, taps and flicks divide by the row height, so a zero height, as before the first
    // layout, is ignored.
    if (height > 0)
        rowHeight_ = height;
}

int WheelMotion::currentRow() const {
    return clampedRow(int(std::lround(position_)));
}

void WheelMotion::setCurrentRow(int row) {
    position_ = clampedRow(row);
}

qreal WheelMotion::clamped(qreal position) const {
    return std::clamp(position, 0.0, qreal(std::max(0, rowCount_ - 1)));
}

int WheelMotion::clampedRow(int row) const {
    return std::clamp(row, 0, std::max(0, rowCount_ - 1));
}

void WheelMotion::press(qreal y, qint64 ms) {
    pressed_ = true;
    dragging_ = false;
    pressY_ = y;
    pressPosition_ = position_;
    samples_ = {{y, ms}};
}

bool WheelMotion::move(qreal y, qint64 ms) {
    if (!pressed_)
        return false;
    samples_.append({y, ms});
    // Drops the oldest sample while the next one is also outside the window, but keeps two so a
    // speed can be formed. With samples at 0, 50, 120 and 160 ms, the one at 0 goes and the one at
    // 50 stays.
    while (samples_.size() > 2 && ms - samples_.at(1).ms > speedWindowMs)
        samples_.removeFirst();
    if (!dragging_ && std::abs(y - pressY_) > threshold_)
        dragging_ = true;
    // Dragging down brings the earlier rows to the line.
    if (dragging_)
        position_ = clamped(pressPosition_ - (y - pressY_) / rowHeight_);
    return dragging_;
}

qreal WheelMotion::releaseSpeed() const {
    const Sample &first = samples_.constFirst();
    const Sample &last = samples_.constLast();
    // Samples without elapsed time give no speed and would divide by zero.
    if (last.ms <= first.ms)
        return 0;
    const qreal speed = (last.y - first.y) * 1000.0 / qreal(last.ms - first.ms);
    return std::clamp(speed, -maximumSpeed, maximumSpeed);
}

WheelMotion::Rest WheelMotion::release(qreal y, qint64 ms, qreal lineY) {
    if (!pressed_)
        return {currentRow(), 0};
    // The release point counts as a last move, so it can still turn the press into a drag.
    move(y, ms);
    pressed_ = false;
    // A tap turns by its distance from the line: with rows of 40 points, a tap 50 points below it
    // gives 1.25, so one row on.
    if (!dragging_)
        return glide(currentRow() + int(std::lround((y - lineY) / rowHeight_)), 0);
    dragging_ = false;
    // Points per second down the wheel are rows per second towards the earlier rows.
    const qreal speed = releaseSpeed();
    if (std::abs(speed) < flickSpeed)
        return glide(currentRow(), 0);
    // Braking distance v²/2a, with the sign of the speed kept. At 1000 points per second it is 333
    // points, or 8.33 rows of 40; from position 10 the wheel heads for 1.67, rounded to row 2.
    const qreal travel = speed * std::abs(speed) / (2 * deceleration) / rowHeight_;
    return glide(int(std::lround(position_ - travel)), -speed / rowHeight_);
}

WheelMotion::Rest WheelMotion::cancel() {
    pressed_ = false;
    dragging_ = false;
    return glide(currentRow(), 0);
}

WheelMotion::Rest WheelMotion::scroll(int rows) const {
    return glide(currentRow() + rows, 0);
}

WheelMotion::Rest WheelMotion::glide(int row, qreal speedRowsPerSecond) const {
    const int target = clampedRow(row);
    const qreal distance = std::abs(target - position_);
    if (distance < 1e-6)
        return {target, 0};
    // An ease-out (quadratic) glide over 2d/v starts at the speed v and stops at the row.
    const qreal speed = std::abs(speedRowsPerSecond);
    // The drag's speed sets the duration only if the target lies in its direction; clamping or
    // rounding can put it elsewhere. Eight rows at 25 rows per second take 2000 * 8 / 25 = 640 ms.
    const bool flung = speed > 0 && (target - position_) * speedRowsPerSecond > 0;
    const int duration = flung ? int(std::lround(2000 * distance / speed)) : settleMs;
    return {target, std::clamp(duration, settleMs, 3000)};
}
