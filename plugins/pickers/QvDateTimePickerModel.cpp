/*
 * Works out which wheels a mode and a format give, which rows each wheel has, and what the
 * selected rows mean as text and as an object. The constructor fixes the wheels and records a
 * refusal if the format leaves an unsupported set. Loading then builds the year list and picks the
 * opening values, so the year range and defaults must be set before it. The year is kept as a row
 * index, while month, day, hour and minute are kept as values. Each selected row ends with the day
 * being clamped to the month shown.
 */
#include "plugins/pickers/QvDateTimePickerModel.h"

#include <algorithm>

namespace {

using Component = QvDateTimePickerModel::Component;

// These bounds apply when the year range is missing or its member reads as 0.
constexpr int defaultMinimumYear = 1970;
constexpr int defaultMaximumYear = 2050;
// With no year row the day wheel serves any year, so February keeps its 29th.
constexpr int anyLeapYear = 2000;

// The order here is the order of the wheels on the panel and of the parts in the result text. An
// unknown mode has no wheels and is not refused, so its text and object stay empty.
QList<Component> componentsOfMode(int mode) {
    switch (mode) {
    case 0:
        return {Component::Year, Component::Month, Component::Day};
    case 1:
        return {Component::Hour, Component::Minute};
    case 2:
        return {Component::Year, Component::Month, Component::Day, Component::Hour, Component::Minute};
    default:
        return {};
    }
}

// y, d and H in either case; M and m by case (M month, m minute).
bool formatKeeps(const QString &format, Component component) {
    // Only the presence of a letter counts, not its number or place: "yyyy-MM" keeps year and
    // month, "HH:mm" keeps hour and minute.
    switch (component) {
    case Component::Year:
        return format.contains(QLatin1Char('y'), Qt::CaseInsensitive);
    case Component::Month:
        return format.contains(QLatin1Char('M'));
    case Component::Day:
        return format.contains(QLatin1Char('d'), Qt::CaseInsensitive);
    case Component::Hour:
        return format.contains(QLatin1Char('H'), Qt::CaseInsensitive);
    case Component::Minute:
        return format.contains(QLatin1Char('m'));
    }
    return false;
}

QString componentName(Component component) {
    static const QStringList names{QStringLiteral("year"), QStringLiteral("month"), QStringLiteral("day"),
                                   QStringLiteral("hour"), QStringLiteral("minute")};
    // The names are found by the enum's numeric value, so this list must keep the order of the
    // enum. They are also the keys of the result object.
    return names.at(int(component));
}

int intMember(const QVariantMap &map, const QString &key) {
    // A missing or unreadable member gives 0, which the callers take as not set.
    return map.value(key).toInt();
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QvDateTimePickerModel::QvDateTimePickerModel(int mode, const std::optional<QString> &format)
    : mode_(mode), modeComponents_(componentsOfMode(mode)) {
    configure(format);
}

void QvDateTimePickerModel::configure(const std::optional<QString> &format) {
    // A missing or empty format keeps every component of the mode. Filtering in mode order means
    // the letters' order in the format does not move the wheels.
    for (Component component : modeComponents_)
        if (!format || format->isEmpty() || formatKeeps(*format, component))
            wheels_ << component;
    if (wheels_ != modeComponents_)
        checkFormat();
}

void QvDateTimePickerModel::checkFormat() {
    // Only a shorter date (year, year-month) or an hour alone leaves wheels, text and object in
    // step; every other subset is refused.
    const bool isPrefix = !wheels_.isEmpty() && modeComponents_.mid(0, wheels_.size()) == wheels_;
    // In mode 0, "yyyy-MM" keeps year and month, the first two components, and passes. "MM-dd"
    // keeps month and day, which do not start the list, and is refused. Mode 2 allows no
    // shortening at all, not even to a full date.
    if (isPrefix && mode_ != 2)
        return;
    QStringList kept;
    for (Component component : wheels_)
        kept << componentName(component);
    // The refusal is stored and not acted on here; whoever shows the picker must ask for it first.
    refusal_ = QStringLiteral("the format keeps %1 of the mode's components, which leaves them without a "
                              "defined wheel, text and result")
                   .arg(kept.isEmpty() ? QStringLiteral("none") : kept.join(QLatin1Char(',')));
}

int QvDateTimePickerModel::minimumYear() const {
    // 0 stands for no value, so a range without "minYear" starts at the default year.
    const int year = yearRange_ ? intMember(*yearRange_, QStringLiteral("minYear")) : 0;
    return year != 0 ? year : defaultMinimumYear;
}

int QvDateTimePickerModel::maximumYear() const {
    const int year = yearRange_ ? intMember(*yearRange_, QStringLiteral("maxYear")) : 0;
    return year != 0 ? year : defaultMaximumYear;
}

void QvDateTimePickerModel::load() {
    // The years are built before the selection, which clamps the year's row to this list. The
    // default range has 81 rows, and 2024 is row 54. A range whose minimum is above its maximum
    // leaves the list empty.
    years_.clear();
    for (int year = minimumYear(); year <= maximumYear(); ++year)
        years_ << QString::number(year);
    selectInitialValues();
    loaded_ = true;
}

void QvDateTimePickerModel::selectInitialValues() {
    int year = 0;
    // A non-empty object of defaults wins over the default date, which wins over the present
    // moment. Members missing from the object do not fall back to the present: month and day
    // become 1, hour and minute 0, and a year of 0 ends on the first row.
    if (defaultDateDict_ && !defaultDateDict_->isEmpty()) {
        const QVariantMap &values = *defaultDateDict_;
        year = intMember(values, QStringLiteral("year"));
        selection_.month = std::max(1, intMember(values, QStringLiteral("month")));
        selection_.day = std::max(1, intMember(values, QStringLiteral("day")));
        selection_.hour = intMember(values, QStringLiteral("hour"));
        selection_.minute = intMember(values, QStringLiteral("minute"));
    } else {
        const QDateTime now = defaultDate_.value_or(QDateTime::currentDateTime()).toLocalTime();
        year = now.date().year();
        selection_.month = now.date().month();
        selection_.day = now.date().day();
        selection_.hour = now.time().hour();
        selection_.minute = now.time().minute();
    }
    // Values outside the rows open on the nearest row.
    selection_.yearRow = years_.isEmpty() ? 0 : std::clamp(year - minimumYear(), 0, int(years_.size()) - 1);
    // An hour of 25 opens on 23 and a minute of 75 on 59. The day comes last, because its limit
    // needs the final year and month.
    selection_.month = std::clamp(selection_.month, 1, 12);
    selection_.hour = std::clamp(selection_.hour, 0, 23);
    selection_.minute = std::clamp(selection_.minute, 0, 59);
    clampDay();
}

void QvDateTimePickerModel::clampDay() {
    // The cut is lasting: 31 January moved to April becomes 30, and moving back to January stays
    // on 30.
    selection_.day = std::clamp(selection_.day, 1, daysShown());
}

int QvDateTimePickerModel::yearShown() const {
    // Turns the row back into a year, 1970 + 54 = 2024. An empty list has no year to give, so the
    // leap year stands in and February shows 29 days.
    return years_.isEmpty() ? anyLeapYear : minimumYear() + selection_.yearRow;
}

int QvDateTimePickerModel::daysShown() const {
    return daysInMonth(yearShown(), selection_.month);
}

int QvDateTimePickerModel::daysInMonth(int year, int month) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2: {
        // Century years are leap only when 400 divides them: 2000 has 29 days in February, 1900
        // has 28.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    default:
        return 31;
    }
}

QStringList QvDateTimePickerModel::rows(int wheel) const {
    QStringList list;
    // The wheel must be an index into wheels_, as it is for selectedRow().
    switch (wheels_.value(wheel)) {
    case Component::Year:
        return years_;
    case Component::Month:
        for (int month = 1; month <= 12; ++month)
            list << QString::number(month);
        break;
    case Component::Day:
        for (int day = 1; day <= daysShown(); ++day)
            list << QString::number(day);
        break;
    case Component::Hour:
        // Hours and minutes are padded to two digits while months and days are not, and the result
        // carries these same texts.
        for (int hour = 0; hour < 24; ++hour)
            list << twoDigits(hour);
        break;
    case Component::Minute:
        for (int minute = 0; minute < 60; ++minute)
            list << twoDigits(minute);
        break;
    }
    return list;
}

int QvDateTimePickerModel::selectedRow(int wheel) const {
    // The reverse of selectRow(): month and day start at 1 and their rows at 0, so March is row 2,
    // while an hour or minute equals its row.
    switch (wheels_.value(wheel)) {
    case Component::Year:
        return selection_.yearRow;
    case Component::Month:
        return selection_.month - 1;
    case Component::Day:
        return selection_.day - 1;
    case Component::Hour:
        return selection_.hour;
    case Component::Minute:
        return selection_.minute;
    }
    return 0;
}

void QvDateTimePickerModel::selectRow(int wheel, int row) {
    if (wheel < 0 || wheel >= wheels_.size())
        return;
    // The limit stays at 0 for an empty year list, so the clamp never gets an upper bound below
    // its lower one.
    const int last = std::max(0, int(rows(wheel).size()) - 1);
    row = std::clamp(row, 0, last);
    switch (wheels_.at(wheel)) {
    case Component::Year:
        selection_.yearRow = row;
        break;
    case Component::Month:
        selection_.month = row + 1;
        break;
    case Component::Day:
        selection_.day = row + 1;
        break;
    case Component::Hour:
        selection_.hour = row;
        break;
    case Component::Minute:
        selection_.minute = row;
        break;
    }
    // Needed after a year or month change: 29 February 2024 moved to 2023 becomes 28 February.
    clampDay();
}

double QvDateTimePickerModel::widthShare(int wheel) const {
    if (mode_ == 2)
        return 1.0 / 5;
    if (mode_ == 1)
        return 1.0 / 2;
    // The three date wheels take 2/5, 1/5 and 2/5, which fill the width. The shares follow the
    // mode, so a year and month picker fills 3/5 of it.
    return wheels_.value(wheel) == Component::Month ? 1.0 / 5 : 2.0 / 5;
}

std::optional<QString> QvDateTimePickerModel::text(Component component) const {
    // A component without a wheel has no text, which lets the object and the joined text leave it
    // out.
    const qsizetype wheel = wheels_.indexOf(component);
    if (wheel < 0)
        return std::nullopt;
    const QStringList list = rows(int(wheel));
    const int row = selectedRow(int(wheel));
    if (row < 0 || row >= list.size())
        return std::nullopt; // an empty year list
    return list.at(row);
}

QVariantMap QvDateTimePickerModel::resultDateDict() const {
    QVariantMap result;
    // Values go in as the texts shown, so the object and the result text agree on padding.
    for (Component component : wheels_)
        if (const std::optional<QString> value = text(component))
            result.insert(componentName(component), *value);
    return result;
}

QString QvDateTimePickerModel::resultDateText() const {
    // Without a year row the date begins at the month.
    auto join = [this](const QList<Component> &components, const QString &separator) {
        // Absent components add neither a text nor a separator, so a year and month picker gives
        // "2024-3" with no trailing dash.
        QStringList parts;
        for (Component component : components)
            if (const std::optional<QString> value = text(component))
                parts << *value;
        return parts.join(separator);
    };
    const QList<Component> date{Component::Year, Component::Month, Component::Day};
    const QList<Component> time{Component::Hour, Component::Minute};
    switch (mode_) {
    case 0:
        return join(date, QStringLiteral("-"));
    case 1:
        return join(time, QStringLiteral(":"));
    case 2:
        // Two spaces part date and time, as in "2024-3-5  09:05".
        return join(date, QStringLiteral("-")) + QStringLiteral("  ") + join(time, QStringLiteral(":"));
    default:
        return QString();
    }
}
