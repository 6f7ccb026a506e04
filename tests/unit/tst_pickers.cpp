// The wheel pickers on the screen, driven through the bridge with mouse events: date, time and
// one-of-list panels, what each answers, and what cancelling leaves unanswered.
#include "../support/FakeWebView.h"
#include "../support/QuickItems.h"
#include "../support/TestApplication.h"
#include "app/AppDelegate.h"
#include "core/ContainerViewController.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "platform/views/DeviceScreen.h"
#include "plugins/pickers/QvDateTimePickerController.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>

namespace {

// One answer that reached the page: [callbackId, status, message].
using Answer = QVariantList;

} // namespace

// All cases share one running app. A case sends a Picker command through the fake web view, works
// the wheels with the mouse and reads what was delivered back. The helpers find items by object
// name, so a panel left over from one case would be found by the next; init() and cleanup() keep
// the cases apart.
class PickersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppDelegate> app_;

    QQuickWindow *window() const { return app_->window()->window(); }
    LumoViewController *page() const { return app_->pageController()->getCurrentVC(); }
    // The cast holds because initTestCase() installs a factory that makes nothing but FakeWebView.
    FakeWebView *fake() const { return static_cast<FakeWebView *>(page()->webView()); }
    // Finds visible items only, so a null result also serves as the check that a panel has gone.
    QQuickItem *item(const QString &name) const {
        return QuickItems::findVisible(window()->contentItem(), name);
    }

    // Sends one Picker command; a panel answers later, so nothing comes back at once.
    QString send(const QString &callbackId, const QString &action, const QString &argsJson) {
        // The id and the action are put inside quotes, but argsJson goes in as it is and must be
        // valid JSON. The returned text is the immediate reply: empty when a panel opens, a list
        // of results when the command is refused.
        return fake()->injectBatch(
            QStringLiteral(R"([["%1","Picker","%2",%3]])").arg(callbackId, action, argsJson));
    }
    // Each delivery is a JSON list of results, so one delivery may add several answers. Text that
    // cannot be read adds none, and entries after the third are cut off.
    QList<Answer> answers() const {
        QList<Answer> all;
        for (const QString &delivery : fake()->deliveries)
            for (const QVariant &result : JsonText::read(delivery).value_or(QVariant()).toList())
                all << result.toList().mid(0, 3);
        return all;
    }
    // The message is JSON text inside the already decoded result, so it needs a second read.
    // Unreadable text gives an invalid QVariant, which matches no expected map.
    static QVariant decoded(const Answer &answer) {
        return JsonText::read(answer.value(2).toString()).value_or(QVariant());
    }

    // The point is in the target's own coordinates, its centre by default. QVERIFY leaves only
    // this helper when the target is missing: the failure is recorded, but the calling case runs
    // on.
    void click(QQuickItem *target, std::optional<QPointF> at = std::nullopt) {
        QVERIFY(target);
        const QPointF local = at.value_or(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, target->mapToScene(local).toPoint());
    }
    // Drags the wheel with the mouse by `rows` rows (positive: on to later rows) in ten moves 16 ms
    // apart; a pause before the release lets it rest where it was dragged, none flicks it on.
    void drag(QQuickItem *wheel, qreal rows, int holdMs = 150) {
        // A wheel 162 high showing 5 rows gives rows of 32.4.
        const qreal rowHeight = wheel->height() / wheel->property("visibleItemCount").toInt();
        const QPoint from = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2)).toPoint();
        // Later rows lie further down, so reaching them means dragging up, hence the minus. Two
        // rows are 64.8, rounded to 65 whole points.
        const QPoint to = from - QPoint(0, qRound(rows * rowHeight));
        QTest::mousePress(window(), Qt::LeftButton, {}, from);
        // Each position is worked out from the start, so rounding does not add up and the tenth
        // move ends exactly on the release point.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(window(), from + (to - from) * step / 10, 16);
        // The delay runs before the release. With 0 the wheel still has the speed of the last
        // moves and glides on.
        QTest::mouseRelease(window(), Qt::LeftButton, {}, to, holdMs);
    }
    // Turns the wheel to the row with the mouse, at most two rows per drag.
    void turn(QQuickItem *wheel, int row) {
        QVERIFY(wheel);
        // The panel has come to rest on the screen.
        QTRY_VERIFY(wheel->mapRectToScene(wheel->boundingRect()).bottom() <= window()->height());
        // A wheel still gliding would change its current row between reading it and dragging.
        QTRY_VERIFY(!wheel->property("moving").toBool());
        // From row 0 to row 5 this makes drags of 2, 2 and 1. Two rows from the centre, 65 points,
        // stay inside the wheel, which reaches 81 points either way.
        while (current(wheel) != row) {
            const int before = current(wheel);
            const int rows = std::clamp(row - before, -2, 2);
            drag(wheel, rows);
            QTRY_VERIFY(!wheel->property("moving").toBool());
            // Also ends the loop when a drag lands elsewhere, for instance when the row asked for
            // does not exist; without it the loop could run forever.
            QCOMPARE(current(wheel), before + rows);
        }
    }
    // The drawn row whose centre lies on the wheel's selection line, after checking that every
    // row drawn in the wheel is as high as a fifth of the wheel, as wide as it, and centred.
    QString rowOnTheLine(QQuickItem *wheel) {
        const qreal rowHeight = wheel->height() / 5;
        QString onTheLine;
        int drawn = 0;
        for (int row = 0; row < count(wheel); ++row) {
            // Rows are found by the wheel's name plus "Row" and the index, as in
            // dateWheelMonthsRow3. A row that has no item, is hidden or lies wholly outside the
            // wheel is passed over.
            QQuickItem *shown = QuickItems::find(wheel, wheel->objectName() + "Row" + QString::number(row));
            if (!shown || !shown->isVisible() || shown->y() + shown->height() <= 0 ||
                shown->y() >= wheel->height())
                continue;
            ++drawn;
            const bool likeTheOthers = shown->height() == rowHeight && shown->width() == wheel->width() &&
                                       shown->x() == 0 &&
                                       shown->property("horizontalAlignment").toInt() == Qt::AlignHCenter &&
                                       shown->property("verticalAlignment").toInt() == Qt::AlignVCenter;
            // The row's place and size go into the failure message, since a bare false would not
            // tell which row is off.
            const QString where = QStringLiteral("%1 row %2 drawn at %3,%4 size %5 x %6")
                                      .arg(wheel->objectName())
                                      .arg(row)
                                      .arg(shown->x())
                                      .arg(shown->y())
                                      .arg(shown->width())
                                      .arg(shown->height());
            // QVERIFY2 returns without a value, which a function returning QString does not allow.
            // Inside the lambda it compiles, records the failure and lets the loop go on to the
            // remaining rows.
            [&] { QVERIFY2(likeTheOthers, qPrintable(where)); }();
            // Half a point of tolerance takes up fractions in the layout. If no row is that close,
            // the text stays empty and the caller's comparison fails.
            if (qAbs(shown->y() + shown->height() / 2 - wheel->height() / 2) < 0.5)
                onTheLine = shown->property("text").toString();
        }
        // A wheel resting on its first or last row may show only that row and two neighbours, so
        // three is the least to expect, or fewer if the list is shorter. Otherwise the returned
        // sentence matches no row's text and shows up in the caller's failure.
        return drawn >= std::min(3, count(wheel)) ? onTheLine
                                                  : QStringLiteral("(only %1 rows drawn)").arg(drawn);
    }
    // A missing wheel gives -1, which is no valid row, so comparisons fail instead of a null
    // pointer being read.
    static int current(QQuickItem *wheel) { return wheel ? wheel->property("currentIndex").toInt() : -1; }
    static int count(QQuickItem *wheel) { return wheel ? wheel->property("count").toInt() : -1; }

private slots:
    void initTestCase() {
        // Must come before the app is built and launched, so that its page gets a FakeWebView, as
        // fake() assumes.
        ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });
        // The phone profile sets the sizes the cases count on, unless a case switches to the
        // tablet.
        app_ = std::make_unique<AppDelegate>(DeviceProfile::phone());
        app_->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }
    // answers() reads everything delivered so far, so the list is emptied for a case to count only
    // its own.
    void init() { fake()->deliveries.clear(); }
    void cleanup() {
        // Every panel has gone before the next case.
        QTRY_VERIFY(!item("dateWheelPanel") && !item("stringWheelPanel") && !item("pickerContainer"));
    }
    void cleanupTestCase() { app_.reset(); }

    // Month and day go in counted from zero and come out counted from one, as texts. The upper
    // year is given as text here to show that numbers and texts are both taken.
    void dateOpensCountedFromZeroAndAnswersTexts() {
        QCOMPARE(
            send("D", "date", R"([{"year":2024,"month":0,"day":0},null,{"minYear":2000,"maxYear":"2030"}])"),
            QString());
        QQuickItem *years = item("dateWheelYears");
        QVERIFY(years);
        // Both bounds count: 2000 to 2030 is 31 rows, and 2024 is row 2024 - 2000 = 24.
        QCOMPARE(count(years), 31);
        QCOMPARE(current(years), 24);
        QCOMPARE(current(item("dateWheelMonths")), 0);
        QCOMPARE(current(item("dateWheelDays")), 0);
        QCOMPARE(count(item("dateWheelDays")), 31);
        // The panel slides in, so its resting place, 208 above the bottom, has to be waited for.
        QTRY_COMPARE(item("dateWheelPanel")->y(), item("dateWheelPanel")->parentItem()->height() - 208);
        turn(item("dateWheelMonths"), 1);
        QCOMPARE(count(item("dateWheelDays")), 29); // February 2024
        turn(item("dateWheelMonths"), 2);
        // Row 4 is the fifth day and month row 2 is March, hence 2024-3-5 in the answer, without
        // leading zeros.
        turn(item("dateWheelDays"), 4);
        click(item("dateWheelDone"));
        QTRY_COMPARE(answers().size(), 1);
        // Status 1 marks a confirmed choice; the refusals further down carry 9.
        QCOMPARE(answers().first().mid(0, 2), QVariantList({"D", 1}));
        QCOMPARE(decoded(answers().first()),
                 QVariant(QVariantMap{{"year", "2024"}, {"month", "3"}, {"day", "5"}, {"full", "2024-3-5"}}));
    }

    // Opens on 31 January and shortens the month twice. The day row must fall back to the last one
    // left: row 30 becomes 28 when February 2024 leaves 29 rows, then 27 when 2023 leaves 28.
    void dateDayFollowsTheMonth() {
        send("D", "date", R"([{"year":2024,"month":0,"day":30},null,{"minYear":2023,"maxYear":2024}])");
        QCOMPARE(current(item("dateWheelDays")), 30);
        turn(item("dateWheelMonths"), 1);
        QCOMPARE(current(item("dateWheelDays")), 28); // 29 February 2024
        turn(item("dateWheelYears"), 0);
        QCOMPARE(count(item("dateWheelDays")), 28);
        QCOMPARE(current(item("dateWheelDays")), 27);
        click(item("dateWheelDone"));
        QTRY_COMPARE(answers().size(), 1);
        QCOMPARE(decoded(answers().first()).toMap().value("full"), QVariant("2023-2-28"));
    }

    // Every month row looks like the others and the row on the selection line is the answer,
    // whichever way the wheel got there (months past June were once drawn squeezed and off the line).
    void monthWheelAnswersTheRowOnTheLine_data() {
        QTest::addColumn<int>("openMonth");
        QTest::addColumn<int>("row");
        // Row 0 needs no turning and so checks the wheel just as it opened.
        for (int row = 0; row < 12; ++row)
            QTest::addRow("turned from January to row %d", row) << 0 << row;
        QTest::newRow("opened in December") << 11 << 11;
        QTest::newRow("opened in December, turned to March") << 11 << 2;
    }
    void monthWheelAnswersTheRowOnTheLine() {
        QFETCH(int, openMonth);
        QFETCH(int, row);
        send("D", "date",
             QStringLiteral(R"([{"year":2023,"month":%1,"day":0},null,{"minYear":2000,"maxYear":2030}])")
                 .arg(openMonth));
        QQuickItem *months = item("dateWheelMonths");
        QVERIFY(months);
        // The expected texts come from the wheel's own list, so the check compares what is drawn
        // with the row the wheel says is current.
        const QStringList names = months->property("rows").toStringList();
        QCOMPARE(names.size(), 12);
        QTRY_COMPARE(item("dateWheelPanel")->y(), item("dateWheelPanel")->parentItem()->height() - 208);
        QCOMPARE(rowOnTheLine(months), names.at(openMonth));
        // Turning one row at a time lets the drawing be checked at each stop, not just at the
        // last.
        while (current(months) != row) {
            turn(months, current(months) + (row > current(months) ? 1 : -1));
            QCOMPARE(rowOnTheLine(months), names.at(current(months)));
        }
        // The two wheels that were not touched must still stand on the values sent.
        QCOMPARE(rowOnTheLine(item("dateWheelYears")), QStringLiteral("2023年"));
        QCOMPARE(rowOnTheLine(item("dateWheelDays")), QStringLiteral("1日"));
        click(item("dateWheelDone"));
        QTRY_COMPARE(answers().size(), 1);
        QCOMPARE(decoded(answers().first()).toMap().value("month"), QVariant(QString::number(row + 1)));
    }

    // Real mouse drags: the wheel moves by the distance dragged (32.4-point rows here, 65 points
    // dragged is two rows) and a flick glides on past the rows dragged.
    void dragMovesTheWheelByTheDistance_data() {
        QTest::addColumn<qreal>("points");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("minRows");
        QTest::addColumn<int>("maxRows");
        // 65 / 32.4 is 2.006 rows and 97 / 32.4 is 2.99, so the wheel should settle on 2 and 3.
        QTest::newRow("65 points up") << 65.0 << 150 << 2 << 2;
        QTest::newRow("65 points down") << -65.0 << 150 << -2 << -2;
        QTest::newRow("97 points up") << 97.0 << 150 << 3 << 3;
        // At least 4 means two rows dragged and two or more glided. The upper limit is wide
        // because the length of a glide is not fixed.
        QTest::newRow("flick of 65 points up") << 65.0 << 0 << 4 << 30;
        QTest::newRow("flick of 65 points down") << -65.0 << 0 << -30 << -4;
    }
    void dragMovesTheWheelByTheDistance() {
        QFETCH(qreal, points);
        QFETCH(int, holdMs);
        QFETCH(int, minRows);
        QFETCH(int, maxRows);
        // 2015 is row 45 of the 81 years from 1970 to 2050, so even 30 rows either way stay clear
        // of the ends, which would cut a flick short.
        send("D", "date", R"([{"year":2015,"month":5,"day":14},null,{"minYear":1970,"maxYear":2050}])");
        QQuickItem *years = item("dateWheelYears");
        QVERIFY(years);
        QTRY_COMPARE(item("dateWheelPanel")->y(), item("dateWheelPanel")->parentItem()->height() - 208);
        // The row counts in the table hold only for this row height, so a changed layout fails
        // here first.
        QCOMPARE(years->height() / 5, 32.4);
        const int before = current(years);
        // drag() takes rows and multiplies by the row height again, so the division gives back the
        // points of the table.
        drag(years, points / (years->height() / 5), holdMs);
        QTRY_VERIFY(!years->property("moving").toBool());
        const int moved = current(years) - before;
        QVERIFY2(moved >= minRows && moved <= maxRows, qPrintable(QString::number(moved)));
        QCOMPARE(rowOnTheLine(years), QStringLiteral("%1年").arg(2015 + moved));
        click(item("dateWheelDone"));
        QTRY_COMPARE(answers().size(), 1);
        QCOMPARE(decoded(answers().first()).toMap().value("year"), QVariant(QString::number(2015 + moved)));
    }

    void dateClosedWithoutConfirmAnswersNothing_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("取消") << true;
        QTest::newRow("tap above the panel") << false;
    }
    void dateClosedWithoutConfirmAnswersNothing() {
        QFETCH(bool, cancel);
        send("D", "date", R"([{"year":2024,"month":5,"day":1},null,{"minYear":2000,"maxYear":2030}])");
        QQuickItem *panel = item("dateWheelPanel");
        QTRY_COMPARE(panel->y(), panel->parentItem()->height() - 208);
        // The tap outside uses a point near the veil's top left, well away from the panel along
        // the bottom.
        if (cancel)
            click(item("dateWheelCancel"));
        else
            click(item("dateWheelOutside"), QPointF(100, 100));
        QTRY_VERIFY(!item("dateWheelPanel"));
        // An answer that must not come cannot be waited for, so a late one gets 50 ms to show
        // itself.
        QTest::qWait(50);
        QVERIFY(answers().isEmpty());
    }

    void dateBadInputIsRefused_data() {
        QTest::addColumn<QString>("args");
        QTest::newRow("no year") << R"([{"month":1},null,{"minYear":2000,"maxYear":2030}])";
        QTest::newRow("no bounds") << R"([{"year":2024}])";
        QTest::newRow("reversed bounds") << R"([{"year":2024},null,{"minYear":2030,"maxYear":2000}])";
    }
    void dateBadInputIsRefused() {
        QFETCH(QString, args);
        // A refusal is returned at once by the call itself, not delivered later like a panel's
        // answer.
        const QVariantList reply = JsonText::read(send("D", "date", args)).value_or(QVariant()).toList();
        QCOMPARE(reply.size(), 1);
        QCOMPARE(reply.first().toList().value(1).toInt(), 9);
        QVERIFY(!item("dateWheelPanel"));
    }

    void timeAnswersWithFull_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("wheels");
        QTest::addColumn<QVariantMap>("expected");
        // The hour goes in as the number 8 and the minute as the text "5"; both come back padded
        // to two digits.
        QTest::newRow("HH:mm") << "HH:mm" << 2
                               << QVariantMap{{"hour", "08"}, {"minute", "05"}, {"full", "08:05"}};
        // With hours alone there is a single wheel, and the answer has no minute member although
        // one was sent.
        QTest::newRow("HH") << "HH" << 1 << QVariantMap{{"hour", "08"}, {"full", "08"}};
    }
    void timeAnswersWithFull() {
        QFETCH(QString, format);
        QFETCH(int, wheels);
        QFETCH(QVariantMap, expected);
        QCOMPARE(send("T", "time", QStringLiteral(R"([{"hour":8,"minute":"5"},"%1"])").arg(format)),
                 QString());
        QQuickItem *container = item("pickerContainer");
        QVERIFY(container);
        // Over the page only, along the bottom, as wide as the page.
        QCOMPARE(container->width(), page()->view()->width());
        // The point 208 below the container's top meets the page's lower edge, which proves both
        // the height and the place.
        QCOMPARE(container->mapToItem(page()->view(), QPointF(0, 208)).y(), page()->view()->height());
        // White down to the screen's bottom edge: no strip of the page shows below the wheel.
        QQuickItem *wheelArea = item("pickerWheelArea");
        QQuickItem *screen = QuickItems::find(window()->contentItem(), "deviceScreen");
        QCOMPARE(wheelArea->mapToItem(screen, QPointF(0, wheelArea->height())).y(), screen->height());
        QCOMPARE(wheelArea->property("color").value<QColor>(), QColor(Qt::white));
        QCOMPARE(rowOnTheLine(item("pickerWheel0")), QStringLiteral("08"));
        QCOMPARE(current(item("pickerWheel0")), 8);
        QCOMPARE(bool(item("pickerWheel1")), wheels == 2);
        if (wheels == 2)
            QCOMPARE(current(item("pickerWheel1")), 5);
        click(item("pickerDone"));
        QTRY_COMPARE(answers().size(), 1);
        QCOMPARE(answers().first().mid(0, 2), QVariantList({"T", 1}));
        QCOMPARE(decoded(answers().first()), QVariant(expected));
    }

    void timeRefusesAFormatWithoutDefinedWheels() {
        const QVariantList reply =
            JsonText::read(send("T", "time", R"([{},"mm"])")).value_or(QVariant()).toList();
        QCOMPARE(reply.size(), 1);
        QCOMPARE(reply.first().toList().value(1).toInt(), 9);
        // The message has to name the part that cannot be shown alone.
        QVERIFY(reply.first().toList().value(2).toString().contains("minute"));
        QVERIFY(!item("pickerContainer"));
    }

    // Uses the controller directly, without the bridge, so that one picker can be shown three
    // times. A turned wheel keeps its row after a dismissal, and each confirmation calls back
    // again.
    void pickerShownAgainKeepsItsWheels() {
        int calls = 0;
        QString lastText;
        auto picker = QvDateTimePickerController::controllerDatePickerWithMode(
            1, QStringLiteral("HH:mm"), [&](const std::optional<QVariantMap> &, const QString &text) {
                ++calls;
                lastText = text;
            });
        picker->setDefaultDateDict(QVariantMap{{"hour", 8}, {"minute", 30}});
        QVERIFY(picker->showPickerInView(page()->view()));
        // The row of wheels is laid out on the next polish.
        QTRY_COMPARE(item("pickerWheel1")->x(), item("pickerWheel0")->width());
        // Only the hour is turned, from 8 to 10; the minute stays at the default 30, which gives
        // 10:30 at the end.
        turn(item("pickerWheel0"), 10);
        click(item("pickerDim"), QPointF(50, 50));
        QTRY_VERIFY(!item("pickerContainer"));
        // Tapping the veil closes the picker without calling back.
        QCOMPARE(calls, 0);
        QVERIFY(picker->showPickerInView(page()->view()));
        QTRY_COMPARE(picker->view()->opacity(), 1.0);
        QCOMPARE(current(item("pickerWheel0")), 10);
        click(item("pickerDone"));
        QTRY_VERIFY(!item("pickerContainer"));
        QVERIFY(picker->showPickerInView(page()->view()));
        click(item("pickerDone"));
        QTRY_VERIFY(!item("pickerContainer"));
        // Three showings, of which the first was dismissed, make two calls.
        QCOMPARE(calls, 2);
        QCOMPARE(lastText, QStringLiteral("10:30"));
    }

    void oneSelectPreselectsAndAnswersTheItem_data() {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("openRow");
        QTest::addColumn<QString>("answer");
        QTest::newRow("key b opens on Banana")
            << R"([{"key":"a","value":"Apple"},{"key":"b","value":"Banana"}])"
            << "b" << 1 << R"({"key":"b","value":"Banana"})";
        // Opens on the row of key a, yet answers b: where two items show the same text, the later
        // one is the answer.
        QTest::newRow("shared value answers the later item")
            << R"([{"key":"a","value":"Same"},{"key":"b","value":"Same"}])"
            << "a" << 0 << R"({"key":"b","value":"Same"})";
        // With a key used twice the later item wins as well, so the wheel opens on row 1 and not
        // row 0.
        QTest::newRow("shared key opens on the later item")
            << R"([{"key":"k","value":"One"},{"key":"k","value":"Two"},{"key":"z","value":"Three"}])"
            << "k" << 1 << R"({"key":"k","value":"Two"})";
        QTest::newRow("extra members are kept")
            << R"([{"key":"a","value":"A","n":[1,{"x":"y"}],"ok":true}])"
            << "a" << 0 << R"({"key":"a","value":"A","n":[1,{"x":"y"}],"ok":true})";
    }
    void oneSelectPreselectsAndAnswersTheItem() {
        QFETCH(QString, items);
        QFETCH(QString, key);
        QFETCH(int, openRow);
        QFETCH(QString, answer);
        QCOMPARE(send("S", "oneSelect", QStringLiteral("[%1,\"%2\"]").arg(items, key)), QString());
        QQuickItem *panel = item("stringWheelPanel");
        QVERIFY(panel);
        QCOMPARE(panel->height(), 208.0);
        QTRY_COMPARE(panel->y(), panel->parentItem()->height() - 208);
        QCOMPARE(current(item("stringWheel")), openRow);
        QCOMPARE(rowOnTheLine(item("stringWheel")),
                 item("stringWheel")->property("rows").toStringList().value(openRow));
        click(item("stringWheelDone"));
        QTRY_COMPARE(answers().size(), 1);
        QCOMPARE(answers().first().mid(0, 2), QVariantList({"S", 1}));
        // Both sides are compared as decoded values, so spacing in the JSON text does not matter.
        QCOMPARE(decoded(answers().first()), JsonText::read(answer).value());
    }

    void oneSelectWithoutRowsOpensNothing_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<int>("status");
        // 0 stands for no reply at all: an empty list is passed over in silence, while an item
        // whose value is not text is refused with 9.
        QTest::newRow("empty list") << R"([[],"a"])" << 0;
        QTest::newRow("item without a text value") << R"([[{"key":"a","value":1}],"a"])" << 9;
    }
    void oneSelectWithoutRowsOpensNothing() {
        QFETCH(QString, args);
        QFETCH(int, status);
        const QVariantList reply = JsonText::read(send("S", "oneSelect", args)).value_or(QVariant()).toList();
        QCOMPARE(reply.isEmpty() ? 0 : reply.first().toList().value(1).toInt(), status);
        QVERIFY(!item("stringWheelPanel"));
        QTest::qWait(50);
        QVERIFY(answers().isEmpty());
    }

    // The three pickers are one panel: a veil from under the status bar to the bottom, a 208 high
    // container along the bottom as wide as the screen (a 320 wide box in the middle on a
    // tablet), wheels 162 high whose widths fill it; and so again once the screen has turned.
    void everyPickerIsOnePanelThatFollowsTheScreen_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("wheels");
        QTest::addColumn<bool>("tablet");
        const QString date = R"([{"year":2024,"month":1,"day":3},null,{"minYear":2000,"maxYear":2030}])";
        const QString time = R"([{"hour":8,"minute":30},"HH:mm"])";
        const QString list = R"([[{"key":"a","value":"Apple"},{"key":"b","value":"Pear"}],"b"])";
        const QStringList dateWheels{"dateWheelYears", "dateWheelMonths", "dateWheelDays"};
        // Each picker runs once per device shape, which makes six rows.
        for (const bool tablet : {false, true}) {
            const char *device = tablet ? "tablet" : "phone";
            QTest::addRow("date, %s", device) << "date" << date << "dateWheel" << dateWheels << tablet;
            QTest::addRow("time, %s", device)
                << "time" << time << "picker" << QStringList{"pickerWheel0", "pickerWheel1"} << tablet;
            QTest::addRow("list, %s", device)
                << "oneSelect" << list << "stringWheel" << QStringList{"stringWheel"} << tablet;
        }
    }
    void everyPickerIsOnePanelThatFollowsTheScreen() {
        QFETCH(QString, action);
        QFETCH(QString, args);
        QFETCH(QString, prefix);
        QFETCH(QStringList, wheels);
        QFETCH(bool, tablet);
        const DeviceProfile before = DeviceProfile::current();
        // The tablet profile is current only while the command runs. The panel takes its shape
        // then and must keep it through the turns below, although the phone profile is back.
        if (tablet)
            DeviceProfile::setCurrent(DeviceProfile::tablet());
        send("P", action, args);
        DeviceProfile::setCurrent(before);
        const QMap<QString, QPair<QString, QString>> parts{
            {"dateWheel", {"dateWheelPanel", "dateWheelOutside"}},
            {"picker", {"pickerContainer", "pickerDim"}},
            {"stringWheel", {"stringWheelPanel", "stringWheelDim"}}};
        QQuickItem *container = item(parts[prefix].first);
        QQuickItem *veil = item(parts[prefix].second);
        QVERIFY(container && veil);
        QQuickItem *screen = QuickItems::find(window()->contentItem(), "deviceScreen");
        // Brings the parts into the screen's coordinates, so that items with different parents can
        // be compared.
        const auto rectOf = [screen](QQuickItem *part) {
            return part->mapRectToItem(screen, QRectF(QPointF(0, 0), part->size()));
        };
        // The same open panel is measured upright and then turned, so it has to lay itself out
        // anew without being reopened.
        for (const bool landscape : {false, true}) {
            app_->window()->setLandscape(landscape);
            const QSizeF size = screen->size();
            // The top 20 points belong to the status bar and stay uncovered.
            QCOMPARE(rectOf(veil), QRectF(0, 20, size.width(), size.height() - 20));
            // The tablet box is centred in the space below the status bar: on a screen of 1000 by
            // 1000 it would lie at x = 340 and y = 20 + (980 - 208) / 2 = 406.
            const QRectF resting =
                tablet ? QRectF((size.width() - 320) / 2, 20 + (size.height() - 20 - 208) / 2, 320, 208)
                       : QRectF(0, size.height() - 208, size.width(), 208);
            QTRY_COMPARE(rectOf(container), resting);
            qreal width = 0;
            for (const QString &name : wheels) {
                QQuickItem *wheel = item(name);
                QCOMPARE(wheel->height(), 162.0);
                width += wheel->width();
            }
            QCOMPARE(width, resting.width());
            // The year wheel takes 140 parts of 375, so 140 points on a screen 375 wide and about
            // 119.5 in the 320 wide box.
            if (prefix == "dateWheel")
                QCOMPARE(item("dateWheelYears")->width(), resting.width() * 140 / 375);
        }
        // The window is shared, so it is turned back before the next case, whose sizes assume an
        // upright screen.
        app_->window()->setLandscape(false);
        click(item(prefix + "Cancel"));
        QTRY_VERIFY(!item(parts[prefix].first));
        QVERIFY(answers().isEmpty());
    }

    // Two panels lie one over the other with the same object names. Confirming from the top down
    // must give S2's answer first and then S1's, each with its own item.
    void twoPanelsAnswerTheirOwnCallbacks() {
        send("S1", "oneSelect", R"([[{"key":"a","value":"First"}],"a"])");
        send("S2", "oneSelect", R"([[{"key":"b","value":"Second"}],"b"])");
        QQuickItem *done = item("stringWheelDone");
        QTRY_COMPARE(item("stringWheelPanel")->y(), item("stringWheelPanel")->parentItem()->height() - 208);
        // Taken once the panel is at rest, as a place in the scene: the names cannot tell the
        // panels apart, but the same spot hits whichever lies on top.
        const QPointF at = done->mapToScene(QPointF(30, 14));
        QTest::mouseClick(window(), Qt::LeftButton, {}, at.toPoint()); // the later panel lies on top
        QTRY_COMPARE(answers().size(), 1);
        // The later panel slides away; the earlier one stays where it was.
        QTRY_COMPARE(QuickItems::count(window()->contentItem(), "stringWheelPanel"), 1);
        // The remaining panel's button must be at the very same spot, or the second click would
        // miss it.
        QCOMPARE(item("stringWheelDone")->mapToScene(QPointF(30, 14)), at);
        QTest::mouseClick(window(), Qt::LeftButton, {}, at.toPoint());
        QTRY_COMPARE(answers().size(), 2);
        QCOMPARE(answers().at(0).value(0), QVariant("S2"));
        QCOMPARE(decoded(answers().at(0)).toMap().value("value"), QVariant("Second"));
        QCOMPARE(answers().at(1).value(0), QVariant("S1"));
        QCOMPARE(decoded(answers().at(1)).toMap().value("value"), QVariant("First"));
    }
};

LUMO_TEST_MAIN(PickersTest)
#include "tst_pickers.moc"
