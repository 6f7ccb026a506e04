#pragma once

#include "platform/views/OverlayLayer.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QQuickItem;

// A year / month / day wheel panel that slides up from the bottom of the screen. Years run from
// the minimum date's year to the maximum date's, months show the device language's abbreviated
// names, and days follow the month and year shown. "确定" reports the date shown as the panel
// closes; "取消" reports a cancel; a tap above the panel closes it without a word. The panel is
// gone once it has slid away.
class DateWheelView : public OverlayLayer {
    Q_OBJECT
public:
    using DateSelected = std::function<void(const QDate &date)>;
    using Cancelled = std::function<void()>;

    static constexpr int slideMs = 400;

    // Made on the screen that holds the view, below its bottom edge until shown; null when the
    // panel cannot be made.
    static DateWheelView *create(QQuickItem *view);

    void setListener(DateSelected selected, Cancelled cancelled);
    void setMinimumDate(const QDate &date);
    void setMaximumDate(const QDate &date);
    // Within the minimum and maximum dates; a date outside them shows the nearest bound.
    void setDate(const QDate &date, bool animated);
    void show();

    QDate date() const { return date_; }
    QStringList yearRows() const;
    QStringList monthRows() const;
    QStringList dayRows() const;

public slots:
    // Slides the panel down without reporting anything.
    void dismiss();

private slots:
    void wheelSettled(int wheel, int row);
    void doneTapped(const QVariant &shown);
    void cancelTapped();

private:
    DateWheelView() = default;
    void applyRow(int wheel, int row);
    void showWheels();

    DateSelected selected_;
    Cancelled cancelled_;
    QDate minimum_;
    QDate maximum_;
    QDate date_;
};
