#include "plugins/pickers/DateWheelView.h"

#include "platform/device/DeviceProfile.h"

#include <QLocale>
#include <QQuickItem>

#include <algorithm>

namespace {

QDate dateInMonth(int year, int month, int day) {
    // The first of the month serves to ask for the month's length, since a QDate built on a day
    // the month lacks is invalid: 2023, 2, 31 gives 28 February 2023.
    const QDate first(year, month, 1);
    return QDate(year, month, std::clamp(day, 1, first.daysInMonth()));
}

} // namespace

DateWheelView *DateWheelView::create(QQuickItem *view) {
    auto *wheels = new DateWheelView;
    if (!wheels->open(view, QUrl(QStringLiteral("qrc:/lumo/plugins/pickers/qml/DateWheelView.qml")),
                      {{QStringLiteral("centred"), DeviceProfile::current().isPad()}})) {
        delete wheels;
        return nullptr;
    }
    QQuickItem *item = wheels->item();
    connect(item, SIGNAL(wheelSettled(int, int)), wheels, SLOT(wheelSettled(int, int)));
    connect(item, SIGNAL(doneTapped(QVariant)), wheels, SLOT(doneTapped(QVariant)));
    connect(item, SIGNAL(cancelClicked()), wheels, SLOT(cancelTapped()));
    connect(item, SIGNAL(outsideTapped()), wheels, SLOT(dismiss()));
    return wheels;
}

void DateWheelView::setListener(DateSelected selected, Cancelled cancelled) {
    selected_ = std::move(selected);
    cancelled_ = std::move(cancelled);
}

void DateWheelView::setMinimumDate(const QDate &date) {
    minimum_ = date;
}

void DateWheelView::setMaximumDate(const QDate &date) {
    maximum_ = date;
}

void DateWheelView::setDate(const QDate &date, bool) {
    // std::max keeps the upper bound from falling below the lower one, which std::clamp requires.
    // With no bounds set the date becomes invalid and showWheels() draws nothing.
    date_ = std::clamp(date, minimum_, std::max(minimum_, maximum_));
    showWheels();
}

QStringList DateWheelView::yearRows() const {
    QStringList rows;
    for (int year = minimum_.year(); year <= maximum_.year(); ++year)
        rows << QStringLiteral("%1年").arg(year);
    return rows;
}

QStringList DateWheelView::monthRows() const {
    const QLocale locale(DeviceProfile::current().preferredLanguages.value(0));
    QStringList rows;
    for (int month = 1; month <= 12; ++month)
        rows << locale.monthName(month, QLocale::ShortFormat);
    return rows;
}

QStringList DateWheelView::dayRows() const {
    QStringList rows;
    for (int day = 1; day <= date_.daysInMonth(); ++day)
        rows << QStringLiteral("%1日").arg(day);
    return rows;
}

void DateWheelView::showWheels() {
    if (!item() || !date_.isValid())
        return;
    // Rows count from zero: with a minimum in 2020, 5 March 2022 selects rows 2, 2 and 4.
    const QList<QPair<QStringList, int>> wheels{{yearRows(), date_.year() - minimum_.year()},
                                                {monthRows(), date_.month() - 1},
                                                {dayRows(), date_.day() - 1}};
    for (int wheel = 0; wheel < wheels.size(); ++wheel)
        QMetaObject::invokeMethod(item(), "setWheel", Q_ARG(QVariant, wheel),
                                  Q_ARG(QVariant, wheels[wheel].first),
                                  Q_ARG(QVariant, wheels[wheel].second));
}

void DateWheelView::show() {
    if (isOpen())
        QMetaObject::invokeMethod(item(), "slideIn");
}

void DateWheelView::dismiss() {
    close(Leave::SlidingAway);
}

void DateWheelView::applyRow(int wheel, int row) {
    int year = date_.year();
    int month = date_.month();
    int day = date_.day();
    if (wheel == 0)
        year = minimum_.year() + row;
    else if (wheel == 1)
        month = row + 1;
    else
        day = row + 1;
    // A day the month lacks moves to its last day.
    date_ = dateInMonth(std::clamp(year, minimum_.year(), maximum_.year()), std::clamp(month, 1, 12), day);
}

void DateWheelView::wheelSettled(int wheel, int row) {
    if (!date_.isValid())
        return;
    applyRow(wheel, row);
    showWheels();
}

void DateWheelView::doneTapped(const QVariant &shown) {
    const QVariantList rows = shown.toList();
    if (!isOpen() || !date_.isValid())
        return;
    // Year and month go in before the day, so the day is cut to the month now shown: from 28
    // February, the rows of March and 31 give 31 March, while the day first would stay at 28.
    for (int wheel = 0; wheel < rows.size(); ++wheel)
        applyRow(wheel, rows.at(wheel).toInt());
    const DateSelected selected = std::exchange(selected_, {});
    const QDate chosen = date_;
    dismiss();
    if (selected)
        selected(chosen);
}

void DateWheelView::cancelTapped() {
    if (!isOpen())
        return;
    const Cancelled cancelled = std::exchange(cancelled_, {});
    dismiss();
    if (cancelled)
        cancelled();
}
