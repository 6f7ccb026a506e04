#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What the date-time wheel picker shows and answers, apart from any drawing: the components chosen
// by mode and format, the row list of every wheel, the rows chosen now, and the result object and
// text built from them. The day wheel follows the year and month shown (Gregorian leap years), so
// the picker's view only has to draw these rows and report the rows the user settles on.
class QvDateTimePickerModel {
public:
    enum class Component { Year, Month, Day, Hour, Minute };

    // Mode 0 year-month-day, 1 hour-minute, 2 both; any other mode has no component. A format
    // that is present and not empty keeps only the components whose letters it holds.
    QvDateTimePickerModel(int mode, const std::optional<QString> &format);

    int mode() const { return mode_; }
    bool has(Component component) const { return wheels_.contains(component); }
    int numberOfComponents() const { return int(wheels_.size()); }
    // Why the format cannot be shown: it drops a component but keeps a later one of the mode,
    // so wheels, text and object would disagree. Nothing when it can be shown.
    std::optional<QString> formatRefusal() const { return refusal_; }

    // Inputs; they take effect on load().
    void setDefaultDateDict(const std::optional<QVariantMap> &values) { defaultDateDict_ = values; }
    void setDefaultDate(const std::optional<QDateTime> &date) { defaultDate_ = date; }
    void setYearRange(const std::optional<QVariantMap> &range) { yearRange_ = range; }

    // Builds the rows and selects the initial values (clamped to the nearest row).
    void load();
    bool isLoaded() const { return loaded_; }

    // The wheels in order, one per component.
    const QList<Component> &wheels() const { return wheels_; }
    // The rows a wheel shows now (the day wheel only the days of the month shown).
    QStringList rows(int wheel) const;
    int selectedRow(int wheel) const;
    // The user settled a wheel on a row; the day moves to the month's last day when it no
    // longer exists.
    void selectRow(int wheel, int row);
    // The share of the panel's width a wheel takes.
    double widthShare(int wheel) const;

    QVariantMap resultDateDict() const;
    QString resultDateText() const;

    static int daysInMonth(int year, int month);

private:
    struct Selection {
        int yearRow = 0;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
    };

    void configure(const std::optional<QString> &format);
    void checkFormat();
    int minimumYear() const;
    int maximumYear() const;
    int yearShown() const;
    int daysShown() const;
    void selectInitialValues();
    void clampDay();
    std::optional<QString> text(Component component) const;

    int mode_;
    QList<Component> modeComponents_;
    QList<Component> wheels_;
    std::optional<QString> refusal_;
    std::optional<QVariantMap> defaultDateDict_;
    std::optional<QDateTime> defaultDate_;
    std::optional<QVariantMap> yearRange_;
    QStringList years_;
    Selection selection_;
    bool loaded_ = false;
};
