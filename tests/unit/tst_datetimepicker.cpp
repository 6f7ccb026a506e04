// The date-time wheel picker's model without a window: components from mode and format, rows,
// opening values, the day count of each month, and the result object and text.
#include <QtTest>

#include "plugins/pickers/QvDateTimePickerModel.h"

using Component = QvDateTimePickerModel::Component;

namespace {

// Turns the wheels into one comparable text, left to right, such as "year,month". The list of
// names is indexed by the number of the enum value, so it has to keep the order of Component.
QString wheelNames(const QvDateTimePickerModel &model) {
    static const QStringList names{"year", "month", "day", "hour", "minute"};
    QStringList wheels;
    for (Component component : model.wheels())
        wheels << names.at(int(component));
    return wheels.join(',');
}

// The model loaded with a default object (none when empty) and a year range (none when empty).
QvDateTimePickerModel loaded(int mode, const std::optional<QString> &format, const QVariantMap &defaults,
                             const QVariantMap &range = {}) {
    // Defaults and range go in before load(), which is the order the tests rely on for the opening
    // rows. An empty map skips its setter altogether, so the model sees "not given" and not an
    // empty object.
    QvDateTimePickerModel model(mode, format);
    if (!defaults.isEmpty())
        model.setDefaultDateDict(defaults);
    if (!range.isEmpty())
        model.setYearRange(range);
    model.load();
    return model;
}

// Gives the position of a wheel, which is what rows() and selectRow() take. It depends on mode and
// format, and is -1 when the component has no wheel.
int wheelOf(const QvDateTimePickerModel &model, Component component) {
    return int(model.wheels().indexOf(component));
}

} // namespace

// Wheels are addressed by position, not by component: with mode 0 and no format, 0 is the year, 1
// the month and 2 the day. Most tests load a model and then read its rows and results; those about
// changes turn a wheel with selectRow() in between.
class DateTimePickerModelTest : public QObject {
    Q_OBJECT

private slots:
    void componentsFromModeAndFormat_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariant>("format");
        QTest::addColumn<QString>("wheels");
        QTest::addColumn<bool>("refused");
        // With no format or an empty one, the mode alone decides the wheels. A format then keeps
        // those whose letter it contains.
        QTest::newRow("0, no format") << 0 << QVariant() << "year,month,day" << false;
        QTest::newRow("0, empty format") << 0 << QVariant("") << "year,month,day" << false;
        QTest::newRow("0, yyyy-MM") << 0 << QVariant("yyyy-MM") << "year,month" << false;
        QTest::newRow("0, YYYY/MM/DD: y and d in either case")
            << 0 << QVariant("YYYY/MM/DD") << "year,month,day" << false;
        // Case matters for the letter m, as it tells month from minute: "yyyy-mm" in a date mode
        // finds no month, and "HH:MM" in the time mode further down finds no minute.
        QTest::newRow("0, yyyy-mm: small m is no month") << 0 << QVariant("yyyy-mm") << "year" << false;
        // A format is refused when it leaves out a wheel ahead of one it keeps, as here the year
        // before month and day. Leaving out the end, as "yyyy-MM" does, is accepted in modes 0 and
        // 1. The refusal is only reported: the remaining wheels are still built.
        QTest::newRow("0, MM-dd drops the year") << 0 << QVariant("MM-dd") << "month,day" << true;
        QTest::newRow("0, yyyy-dd drops the month") << 0 << QVariant("yyyy-dd") << "year,day" << true;
        QTest::newRow("1, no format") << 1 << QVariant() << "hour,minute" << false;
        QTest::newRow("1, HH:mm") << 1 << QVariant("HH:mm") << "hour,minute" << false;
        QTest::newRow("1, hh:mm") << 1 << QVariant("hh:mm") << "hour,minute" << false;
        QTest::newRow("1, HH") << 1 << QVariant("HH") << "hour" << false;
        QTest::newRow("1, HH:MM: capital M is no minute") << 1 << QVariant("HH:MM") << "hour" << false;
        QTest::newRow("1, mm drops the hour") << 1 << QVariant("mm") << "minute" << true;
        QTest::newRow("1, no letter at all") << 1 << QVariant("--") << "" << true;
        QTest::newRow("2, all five") << 2 << QVariant("yyyy-MM-dd HH:mm") << "year,month,day,hour,minute"
                                     << false;
        // Mode 2 is stricter: here only the end is missing, hour and minute, and the format is
        // refused all the same.
        QTest::newRow("2, date only") << 2 << QVariant("yyyy-MM-dd") << "year,month,day" << true;
        // An unknown mode yields no wheels, but that is not a fault of the format, so there is no
        // refusal.
        QTest::newRow("other mode") << 7 << QVariant() << "" << false;
    }
    void componentsFromModeAndFormat() {
        QFETCH(int, mode);
        QFETCH(QVariant, format);
        QFETCH(QString, wheels);
        QFETCH(bool, refused);
        // An invalid QVariant becomes nullopt, which keeps "no format" apart from an empty format
        // text.
        const QvDateTimePickerModel model(mode, format.isValid() ? std::optional<QString>(format.toString())
                                                                 : std::nullopt);
        QCOMPARE(wheelNames(model), wheels);
        // The wheels are counted as commas plus one; the empty text needs its own case because it
        // would otherwise count as one wheel.
        QCOMPARE(model.numberOfComponents(), wheels.isEmpty() ? 0 : int(wheels.count(',')) + 1);
        QCOMPARE(model.formatRefusal().has_value(), refused);
    }

    void daysOfMonth_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("February 2024") << 2024 << 2 << 29;
        QTest::newRow("February 2023") << 2023 << 2 << 28;
        // Years divisible by 100 are leap years only if 400 divides them too, so 2000 has 29 days
        // and 1900 has 28.
        QTest::newRow("February 2000") << 2000 << 2 << 29;
        QTest::newRow("February 1900") << 1900 << 2 << 28;
        QTest::newRow("April") << 2023 << 4 << 30;
        QTest::newRow("December") << 2023 << 12 << 31;
    }
    // The range passed to the model starts at 1900 because the default one starts at 1970; without
    // it the year 1900 would be moved into the range and February checked for the wrong year.
    void daysOfMonth() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(QvDateTimePickerModel::daysInMonth(year, month), days);
        // The day wheel shows as many rows, and a day beyond them moves to the last.
        QvDateTimePickerModel model = loaded(0, std::nullopt, {{"year", year}, {"month", month}, {"day", 31}},
                                             {{"minYear", 1900}, {"maxYear", 2050}});
        QCOMPARE(model.rows(2).size(), days);
        // For April, day 31 opens on "30". The result holds texts, not numbers, hence the
        // conversion.
        QCOMPARE(model.resultDateDict().value("day"), QVariant(QString::number(days)));
    }

    // Follows one model through several turns of the wheels. Year rows count from 1970, so 2023 is
    // row 53. February 2023 has no 29th, and the day moves to 28.
    void dayFollowsYearAndMonth() {
        QvDateTimePickerModel model = loaded(0, std::nullopt, {{"year", 2024}, {"month", 2}, {"day", 29}});
        QCOMPARE(model.rows(2).size(), 29);
        model.selectRow(0, 2023 - 1970);
        QCOMPARE(model.rows(2).size(), 28);
        QCOMPARE(model.resultDateText(), QStringLiteral("2023-2-28"));
        // February 2000 has 29 days again, yet the day stays at 28: the move made for 2023 is not
        // undone when the month grows.
        model.selectRow(0, 2000 - 1970);
        QCOMPARE(model.rows(2).size(), 29);
        QCOMPARE(model.resultDateText(), QStringLiteral("2000-2-28"));
        // Row 0 of the month wheel is January, so the day wheel grows to 31 rows.
        model.selectRow(1, 0);
        QCOMPARE(model.rows(2).size(), 31);
    }

    void openingValues_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariantMap>("defaults");
        QTest::addColumn<QVariantMap>("range");
        QTest::addColumn<QString>("text");
        // Zero lies below the first month and the first day, so both are raised to 1. The date
        // text is written without leading zeros.
        QTest::newRow("month 0 and day 0 open on the first")
            << 0 << QVariantMap{{"year", 2024}, {"month", 0}, {"day", 0}} << QVariantMap() << "2024-1-1";
        QTest::newRow("day 5, numeric texts")
            << 0 << QVariantMap{{"year", "2024"}, {"month", "3"}, {"day", "5"}} << QVariantMap()
            << "2024-3-5";
        // A year outside the range moves to the nearest end: 1800 to 1970 here, and 2060 to 2050
        // further down, where only minYear is given and the upper end stays at its default.
        QTest::newRow("year before the range")
            << 0 << QVariantMap{{"year", 1800}, {"month", 6}, {"day", 1}} << QVariantMap() << "1970-6-1";
        QTest::newRow("no year reads 0: the first year")
            << 0 << QVariantMap{{"month", 6}} << QVariantMap() << "1970-6-1";
        QTest::newRow("year after minYear only")
            << 0 << QVariantMap{{"year", 2060}} << QVariantMap{{"minYear", 2000}} << "2050-1-1";
        // Minute 75 is cut to the last row, 59. Unlike month and day, the hour is padded to two
        // digits.
        QTest::newRow("minute 75 opens on 59")
            << 1 << QVariantMap{{"hour", 8}, {"minute", 75}} << QVariantMap() << "08:59";
        QTest::newRow("mode 2, two spaces")
            << 2 << QVariantMap{{"year", 2024}, {"month", 3}, {"day", 5}, {"hour", 8}, {"minute", 30}}
            << QVariantMap() << "2024-3-5  08:30";
        // A range that ends before it starts has no years to choose from. The text then leaves out
        // the year along with its separator, while month and day work as usual.
        QTest::newRow("empty year list: no year")
            << 0 << QVariantMap{{"year", 2024}, {"month", 3}, {"day", 5}}
            << QVariantMap{{"minYear", 2030}, {"maxYear", 2020}} << "3-5";
    }
    void openingValues() {
        QFETCH(int, mode);
        QFETCH(QVariantMap, defaults);
        QFETCH(QVariantMap, range);
        QFETCH(QString, text);
        const QvDateTimePickerModel model = loaded(mode, std::nullopt, defaults, range);
        QCOMPARE(model.resultDateText(), text);
    }

    void yearRows_data() {
        QTest::addColumn<QVariantMap>("range");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("count");
        // Both ends count: 2050 - 1970 + 1 = 81 rows, 2050 - 2000 + 1 = 51 and 1980 - 1970 + 1 =
        // 11.
        QTest::newRow("no range: 1970 to 2050") << QVariantMap() << "1970" << 81;
        QTest::newRow("minYear only") << QVariantMap{{"minYear", 2000}} << "2000" << 51;
        QTest::newRow("zero means the default")
            << QVariantMap{{"minYear", 0}, {"maxYear", 1980}} << "1970" << 11;
        QTest::newRow("reversed: no rows") << QVariantMap{{"minYear", 2030}, {"maxYear", 2020}} << "" << 0;
    }
    void yearRows() {
        QFETCH(QVariantMap, range);
        QFETCH(QString, first);
        QFETCH(int, count);
        const QvDateTimePickerModel model = loaded(0, std::nullopt, {{"year", 2024}}, range);
        QCOMPARE(model.rows(0).size(), count);
        // For an empty list value(0) gives an empty text where at(0) would fail, so the reversed
        // range goes through the same check.
        QCOMPARE(model.rows(0).value(0), first);
        // Without rows the year is missing from the result object altogether; it is not present
        // with an empty value.
        QCOMPARE(model.resultDateDict().contains("year"), count > 0);
    }

    void resultObjectHoldsTheWheelsTexts_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantMap>("object");
        QTest::addColumn<QString>("text");
        const QVariantMap defaults{{"year", 2024}, {"month", 3}, {"day", 5}, {"hour", 8}, {"minute", 3}};
        // Hour and minute are padded to two digits in the object as well as in the text, whereas
        // month and day stay as they are: "08" and "03", but "3" and "5".
        QTest::newRow("HH:mm") << 1 << "HH:mm" << QVariantMap{{"hour", "08"}, {"minute", "03"}} << "08:03";
        QTest::newRow("HH") << 1 << "HH" << QVariantMap{{"hour", "08"}} << "08";
        QTest::newRow("yyyy-MM") << 0 << "yyyy-MM" << QVariantMap{{"year", "2024"}, {"month", "3"}}
                                 << "2024-3";
        QTest::newRow("yyyy") << 0 << "yyyy" << QVariantMap{{"year", "2024"}} << "2024";
        QTest::newRow("mode 2")
            << 2 << ""
            << QVariantMap{{"year", "2024"}, {"month", "3"}, {"day", "5"}, {"hour", "08"}, {"minute", "03"}}
            << "2024-3-5  08:03";
        QTest::newRow("other mode") << 5 << "" << QVariantMap() << "";
    }
    void resultObjectHoldsTheWheelsTexts() {
        QFETCH(int, mode);
        QFETCH(QString, format);
        QFETCH(QVariantMap, object);
        QFETCH(QString, text);
        // All five values are given in each row, whatever the wheels. A value whose wheel is
        // missing must not appear in the result: format "HH" yields the hour alone, though a
        // minute was set.
        const QvDateTimePickerModel model =
            loaded(mode, format, {{"year", 2024}, {"month", 3}, {"day", 5}, {"hour", 8}, {"minute", 3}});
        QCOMPARE(model.resultDateDict(), object);
        QCOMPARE(model.resultDateText(), text);
    }

    void withoutDefaultsOpensOnTheMoment() {
        QvDateTimePickerModel fixed(2, std::nullopt);
        // A fixed moment makes the outcome predictable. February 2024 has 29 days, which the next
        // checks use.
        fixed.setDefaultDate(QDateTime(QDate(2024, 2, 10), QTime(21, 7)));
        fixed.load();
        QCOMPARE(fixed.resultDateText(), QStringLiteral("2024-2-10  21:07"));
        QCOMPARE(fixed.rows(wheelOf(fixed, Component::Day)).size(), 29);
        // Turning the day wheel itself, here to row 3, the 4th, must not change how many rows it
        // has.
        fixed.selectRow(wheelOf(fixed, Component::Day), 3);
        QCOMPARE(fixed.rows(wheelOf(fixed, Component::Day)).size(), 29);

        // The model reads the clock at some point between these two readings. If the minute
        // changes in between, either text is right, so both are accepted and the test does not
        // depend on when it runs.
        const QTime before = QTime::currentTime();
        QvDateTimePickerModel now(1, std::nullopt);
        now.load();
        const QTime after = QTime::currentTime();
        const QStringList candidates{before.toString("HH:mm"), after.toString("HH:mm")};
        QVERIFY(candidates.contains(now.resultDateText()));
    }
};

// This main() creates only a QCoreApplication, which is enough for a model without widgets and
// lets the test run without a display.
QTEST_GUILESS_MAIN(DateTimePickerModelTest)
#include "tst_datetimepicker.moc"
