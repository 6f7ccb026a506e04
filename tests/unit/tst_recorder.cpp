// The recorder apart from the window: which locator it names, how it merges a person's input into
// steps, the test file it writes, and that the file on disk always holds the steps so far.
#include "../support/TestApplication.h"
#include "app/recorder/NativeLocator.h"
#include "app/recorder/PageLocator.h"
#include "app/recorder/RecordedSteps.h"
#include "app/recorder/Recorder.h"
#include "app/recorder/TestWriter.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

using Kind = RecordedStep::Kind;
using Steps = QList<RecordedStep>;

// Builds a screen element for the tests. The role must be one that roleNamed() knows, because its
// result is dereferenced without a check. Tests that depend on position pass their own rect.
ScreenElement element(const QString &role, const QString &name, const QRectF &rect = {0, 0, 100, 40}) {
    ScreenElement e;
    e.role = *roleNamed(role);
    e.name = name;
    e.rect = rect;
    return e;
}

QJsonObject roleName(const QString &role, const QString &name) {
    return {{QStringLiteral("role"), role}, {QStringLiteral("name"), name}};
}

// RecordedStep is filled in the order kind, native locator, page selector, value. This helper and
// the next three each leave the parts that do not apply empty, so a step names its target by
// locator or by selector and not by both.
RecordedStep native(Kind kind, const QJsonObject &locator, const QString &value = {}) {
    return {kind, locator, {}, value};
}

RecordedStep inPage(Kind kind, const QString &selector, const QString &value = {}) {
    return {kind, {}, selector, value};
}

// For steps without a target or a value, such as Back.
RecordedStep only(Kind kind) {
    return {kind, {}, {}, {}};
}

// The page travels in value, not in the selector, which is why merging() can compare page steps by
// value alone.
RecordedStep shown(const QString &page) {
    return {Kind::PageShown, {}, {}, page};
}

// QJsonObject keeps its keys sorted, so the text does not depend on the order of insertion:
// roleName() sets role first, yet "name" comes first in the result.
QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The lines between the test's opening and its end.
QStringList body(const QString &file) {
    const QStringList lines = file.split(QLatin1Char('\n'));
    // Takes the first line that starts with "test(" as the opening, so imports and hooks before it
    // are left out.
    const auto opening = std::find_if(lines.begin(), lines.end(), [](const QString &line) {
        return line.startsWith(QStringLiteral("test("));
    });
    const qsizetype start = opening - lines.begin();
    // Matches a whole line equal to "});", so an indented one inside the test does not count, and
    // the last such line is taken as the end.
    const qsizetype end = lines.lastIndexOf(QStringLiteral("});"));
    QStringList inside = lines.mid(start + 1, end - start - 1);
    // Indentation is dropped, so the tests check the statements and not the layout of the file.
    for (QString &line : inside)
        line = line.trimmed();
    return inside;
}

} // namespace

// Data columns are stored in QVariant, so these types are made known to the meta-type system for
// addColumn() and QFETCH.
Q_DECLARE_METATYPE(QList<ScreenElement>)
Q_DECLARE_METATYPE(PageTarget)
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(LaunchSettings)

class RecorderTest : public QObject {
    Q_OBJECT

private slots:
    void nativeLocator_data() {
        QTest::addColumn<QList<ScreenElement>>("screen");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("locator");
        // Spans x 10 to 90 and y 600 to 640, so its centre is (50, 620), the point expected when
        // its name is no help.
        const ScreenElement ok = element("button", "确定", {10, 600, 80, 40});
        QTest::newRow("unique role and name")
            << QList{element("text", "Title"), ok} << 1 << R"({"name":"确定","role":"button"})";
        // The name occurs twice but the pair of role and name occurs once, and the pair is what
        // has to be unique.
        QTest::newRow("same name, other role")
            << QList{element("text", "确定"), ok} << 1 << R"({"name":"确定","role":"button"})";
        // Role and name together match both buttons, so the locator falls back to the middle of
        // the target's rect: 10 + 80 / 2 = 50 and 600 + 40 / 2 = 620.
        QTest::newRow("two buttons alike: the centre")
            << QList{element("button", "确定", {0, 0, 20, 20}), ok} << 1 << R"({"x":50,"y":620})";
        // An empty name cannot identify an element even when it is alone on the screen. The centre
        // is 0 + 30 / 2 = 15 and 10 + 30 / 2 = 25.
        QTest::newRow("no name: the centre")
            << QList{element("button", "", {0, 10, 30, 30})} << 0 << R"({"x":15,"y":25})";
    }
    void nativeLocator() {
        QFETCH(QList<ScreenElement>, screen);
        QFETCH(int, target);
        QFETCH(QString, locator);
        QCOMPARE(compact(NativeLocator::choose(screen, screen[target])), locator);
    }

    void nativeElementAtPoint() {
        // The page fills the screen and the button lies on it at x 300 to 340 and y 600 to 640.
        // The point (320, 620) is inside both and must give the button, while (200, 500) is inside
        // the page alone.
        const QList<ScreenElement> page{element("webPage", "", {0, 0, 375, 667}),
                                        element("debugButton", "debug", {300, 600, 40, 40})};
        QCOMPARE(roleName(NativeLocator::at(page, {200, 500})->role), QStringLiteral("webPage"));
        QCOMPARE(roleName(NativeLocator::at(page, {320, 620})->role), QStringLiteral("debugButton"));
        // A point outside both rects gives no element, so callers have to check the result before
        // using it.
        QVERIFY(!NativeLocator::at(page, {500, 900}));
        // A panel's wheel may reach past the dimmed layer it lies on.
        const QList<ScreenElement> panel{element("sheet", "panel", {0, 0, 375, 667}),
                                         element("button", "确定", {310, 450, 60, 30}),
                                         element("wheel", "stringWheel", {0, 490, 375, 200})};
        // The wheel starts at y 490 and ends at 690, below the sheet's edge at 667. A point at y
        // 460 therefore belongs to the button, and one at y 600 lies in both sheet and wheel and
        // must give the wheel.
        QCOMPARE(NativeLocator::at(panel, {340, 460})->name, QStringLiteral("确定"));
        QCOMPARE(roleName(NativeLocator::at(panel, {180, 600})->role), QStringLiteral("wheel"));
        QCOMPARE(roleName(NativeLocator::at(panel, {180, 100})->role), QStringLiteral("sheet"));
        // The sheet has a unique role and name, but a tap on it is recorded as a point, since
        // where it was hit matters and a name would lose that. Coordinates are rounded to whole
        // numbers: 180.4 becomes 180 and 100.6 becomes 101.
        QCOMPARE(compact(NativeLocator::forTap(panel, panel[0], {180.4, 100.6})),
                 QStringLiteral(R"({"x":180,"y":101})"));
        // A button is tapped by role and name, because it does the same wherever it is hit.
        QCOMPARE(compact(NativeLocator::forTap(panel, panel[1], {340, 460})),
                 QStringLiteral(R"({"name":"确定","role":"button"})"));
        // A button's label is the button's; a text on its own is itself.
        const QList<ScreenElement> sheet{
            element("sheet", "composer", {0, 20, 375, 647}), element("text", "Send", {315, 32, 48, 20}),
            element("button", "Send", {307, 24, 64, 36}), element("text", "To:", {12, 74, 20, 26})};
        // The point (339, 42) is inside the text, x 315 to 363, and also inside the button, x 307
        // to 371. The button must win although it is the larger of the two; picking the smallest
        // rect would give the label.
        QCOMPARE(roleName(NativeLocator::at(sheet, {339, 42})->role), QStringLiteral("button"));
        // Besides the sheet, just the "To:" text covers this point, so without a button around it
        // the text is the answer.
        QCOMPARE(roleName(NativeLocator::at(sheet, {20, 80})->role), QStringLiteral("text"));
    }

    void pageLocator_data() {
        QTest::addColumn<PageTarget>("target");
        QTest::addColumn<QString>("selector");
        // The last resort, a path by position in the document. It is given in each row, so a row
        // that expects something else also shows that the path is not preferred.
        const QString path = QStringLiteral("#list > li:nth-of-type(2) > button");
        // The fields are test id, id, name, whether the name is unique, text, whether the text is
        // unique, and path. This row fills them all, so the order of preference alone decides.
        QTest::newRow("test id first") << PageTarget{"save", "save-button", "Save", true, "Save", true, path}
                                       << R"([data-testid="save"])";
        QTest::newRow("then id") << PageTarget{"", "map-set", "Save", true, "Save", true, path} << "#map-set";
        // An id that starts with a digit and holds a space and quotes is no valid # selector. It
        // is matched as an attribute instead, with its quotes escaped by backslashes.
        QTest::newRow("an id CSS cannot name bare")
            << PageTarget{"", "2nd \"one\"", "", false, "", false, path}
            << QStringLiteral("[id=\"2nd \\\"one\\\"\"]");
        QTest::newRow("unique name") << PageTarget{"", "", "Read the map", true, "Read", true, path}
                                     << R"(::-p-aria("Read the map"))";
        // The name is present but flagged as shared, so it is passed over for the text, which is
        // flagged as unique.
        QTest::newRow("name shared: unique text")
            << PageTarget{"", "", "Read", false, "Read it", true, path} << R"(::-p-text("Read it"))";
        // One character over the limit, so even a unique text is refused and the path is used.
        QTest::newRow("text too long: the path")
            << PageTarget{"", "", "", false, QString(PageLocator::longestText + 1, 'a'), true, path} << path;
        QTest::newRow("nothing unique: the path")
            << PageTarget{"", "", "Go", false, "Go", false, path} << path;
    }
    void pageLocator() {
        QFETCH(PageTarget, target);
        QFETCH(QString, selector);
        QCOMPARE(PageLocator::choose(target), selector);
    }

    // Events in, steps out: what a person does key by key and stop by stop becomes one step each.
    void merging_data() {
        QTest::addColumn<Steps>("events");
        QTest::addColumn<QStringList>("steps");
        // The two wheels differ in name alone, so merging has to compare the locator and not just
        // the kind of step.
        const QJsonObject years = roleName("wheel", "dateWheelYears");
        const QJsonObject months = roleName("wheel", "dateWheelMonths");
        QTest::newRow("a wheel that stops three times: the last row")
            << Steps{native(Kind::Select, years, "2020年"), native(Kind::Select, years, "2022年"),
                     native(Kind::Select, years, "2024年")}
            << QStringList{"2024年"};
        // A step merges with the one right before it. When the first wheel moves again after the
        // second, the earlier value stays and a third step is added, which keeps the order in
        // which the person worked.
        QTest::newRow("two wheels, then the first again")
            << Steps{native(Kind::Select, years, "2024年"), native(Kind::Select, months, "Mar"),
                     native(Kind::Select, years, "2025年")}
            << QStringList{"2024年", "Mar", "2025年"};
        // A typing step carries the whole text of the field so far, not the new key, so replacing
        // "h" by "hi" loses nothing.
        QTest::newRow("typing key by key into one field, then another")
            << Steps{inPage(Kind::PageType, "#a", "h"), inPage(Kind::PageType, "#a", "hi"),
                     inPage(Kind::PageType, "#b", "x")}
            << QStringList{"hi", "x"};
        // The tap has no value and shows up as the empty string in the middle. It separates the
        // two stops, which would have merged had they been neighbours.
        QTest::newRow("a tap between two stops of a wheel keeps both")
            << Steps{native(Kind::Select, years, "2020年"), native(Kind::Tap, roleName("button", "x")),
                     native(Kind::Select, years, "2024年")}
            << QStringList{"2020年", "", "2024年"};
        // Just the repeated page is dropped; a different page right after it is a new step.
        QTest::newRow("a page shown twice is waited for once")
            << Steps{shown("demo/page2.html"), shown("demo/page2.html"), shown("demo/page.html")}
            << QStringList{"demo/page2.html", "demo/page.html"};
        // Clicks carry no value, so the two empty strings stand for two kept steps. Merging them
        // would lose an action.
        QTest::newRow("two clicks on one button are two clicks")
            << Steps{inPage(Kind::PageClick, "#go"), inPage(Kind::PageClick, "#go")} << QStringList{"", ""};
    }
    void merging() {
        QFETCH(Steps, events);
        QFETCH(QStringList, steps);
        RecordedSteps recorded;
        for (const RecordedStep &event : events)
            recorded.add(event);
        // Comparing the values checks the number, the order and the final content of the steps at
        // once.
        QStringList values;
        for (const RecordedStep &step : recorded.all())
            values << step.value;
        QCOMPARE(values, steps);
    }

    // Steps in, code out.
    void code_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("lines");
        // A wheel or text field is addressed by its name alone in select() and type(), while tap()
        // takes the whole locator or a point. The quote and the line break in the typed text must
        // come out escaped, or the single-quoted string would break.
        QTest::newRow("native taps, wheels, typing, back and rotation")
            << Steps{native(Kind::Tap, roleName("button", "确定")),
                     native(Kind::Tap, {{"x", 12}, {"y", 30}}),
                     native(Kind::Select, roleName("wheel", "dateWheelDays"), "5日"),
                     native(Kind::Type, roleName("textField", "message"), "it's\nfine"),
                     only(Kind::Back),
                     RecordedStep{Kind::Rotate, {}, {}, QStringLiteral("landscape")}}
            << QStringList{"await lumo.tap({ role: 'button', name: '确定' });",
                           "await lumo.tap({ x: 12, y: 30 });",
                           "await lumo.select('dateWheelDays', '5日');",
                           R"(await lumo.type('message', 'it\'s\nfine');)",
                           "await lumo.back();",
                           "await lumo.rotate('landscape');"};
        // The page object has to be fetched before the first step that uses it, and then serves
        // the steps that follow. A choice goes through page.select(), with the selector as its
        // first argument.
        QTest::newRow("page input fetches the page first")
            << Steps{inPage(Kind::PageClick, "#date-open"), inPage(Kind::PageType, "#name", "Ann"),
                     inPage(Kind::PageChoose, R"(::-p-aria("Size"))", "l")}
            << QStringList{"let page = await lumo.page();", "await page.locator('#date-open').click();",
                           "await page.locator('#name').fill('Ann');",
                           R"(await page.select('::-p-aria("Size")', 'l');)"};
        // After a click in the page the native wheel may take a moment to appear, so a waitFor()
        // comes before its first use. The tap that follows needs no wait, as the step before it
        // was already on a native screen.
        QTest::newRow("a native screen a page opened is waited for")
            << Steps{inPage(Kind::PageClick, "#list-open"),
                     native(Kind::Select, roleName("wheel", "stringWheel"), "Cherry"),
                     native(Kind::Tap, roleName("button", "确定"))}
            << QStringList{"let page = await lumo.page();", "await page.locator('#list-open').click();",
                           "await lumo.waitFor({ role: 'wheel', name: 'stringWheel' });",
                           "await lumo.select('stringWheel', 'Cherry');",
                           "await lumo.tap({ role: 'button', name: '确定' });"};
        // A shown page becomes a waitFor() with a regular expression, so the slash and the dot of
        // its name are escaped. The old page object belongs to the page that was left, so page is
        // assigned again, without let, before the next step in a page. No fetch is written for
        // page2, where nothing is used.
        QTest::newRow("a pushed page is waited for, then taken")
            << Steps{inPage(Kind::PageClick, "#page-open"), shown("demo/page2.html"), only(Kind::Back),
                     shown("demo/page.html"), inPage(Kind::PageClick, "#map-read")}
            << QStringList{"let page = await lumo.page();",
                           "await page.locator('#page-open').click();",
                           R"(await lumo.waitFor({ page: /demo\/page2\.html/ });)",
                           "await lumo.back();",
                           R"(await lumo.waitFor({ page: /demo\/page\.html/ });)",
                           "page = await lumo.page();",
                           "await page.locator('#map-read').click();"};
        // The expected text is passed to the helper that reads the value and is then compared by
        // assert.equal(). The double quotes in the JSON value stay as they are, since the literal
        // is single-quoted.
        QTest::newRow("checks are assertions")
            << Steps{native(Kind::CheckScreen, roleName("text", "title"), "Pickers"),
                     inPage(Kind::CheckPage, "#map-output", R"({"greeting":"你好"})")}
            << QStringList{"assert.equal(await screenText(lumo, { role: 'text', name: 'title' }, 'Pickers'), "
                           "'Pickers');",
                           "let page = await lumo.page();",
                           R"(assert.equal(await pageText(page, '#map-output', '{"greeting":"你好"}'), )"
                           R"('{"greeting":"你好"}');)"};
    }
    void code() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, lines);
        QStringList written = body(TestWriter().write({}, steps));
        // Where the page is first taken is the writer's choice; that it is taken before use is not.
        if (lines.contains(QStringLiteral("let page = await lumo.page();"))) {
            // A second let for the same name would be a syntax error in the written file, so the
            // declaration must occur exactly once.
            QCOMPARE(written.count(QStringLiteral("let page = await lumo.page();")), 1);
            const qsizetype taken = written.indexOf(QStringLiteral("let page = await lumo.page();"));
            // Counts "page." and "(page," as a use. The fetching line itself contains neither, as
            // its "page" is followed by a space or a bracket, so it cannot be taken for its own
            // first use.
            const auto use = std::find_if(written.begin(), written.end(), [](const QString &line) {
                return line.contains(QStringLiteral("page.")) || line.contains(QStringLiteral("(page,"));
            });
            const qsizetype used = use - written.begin();
            QVERIFY2(taken < used, qPrintable(written.join('\n')));
            // Taken out of both lists, so the comparison below checks the remaining lines in order
            // without fixing the place of the declaration.
            written.removeAt(taken);
            lines.removeOne(QStringLiteral("let page = await lumo.page();"));
        }
        QCOMPARE(written, lines);
    }

    void launch_data() {
        QTest::addColumn<LaunchSettings>("launch");
        QTest::addColumn<QString>("call");
        // Without settings the call has no argument at all, not an empty object.
        QTest::newRow("as the sample starts") << LaunchSettings{} << "launch()";
        // A location of two numbers is split into latitude and longitude. The start page has no
        // option of its own and is passed on through args.
        QTest::newRow("everything given")
            << LaunchSettings{"/apps/shop", "tablet", "demo/pickers.html", "39.9,116.4", "/pics/qr.png", ""}
            << "launch({ app: '/apps/shop', device: 'tablet', location: { latitude: 39.9, longitude: 116.4 "
               "}, "
               "camera: '/pics/qr.png', args: ['--start-page', 'demo/pickers.html'] })";
        // The device "phone" is left out of the call, whereas "tablet" above is written. A
        // location that is not a pair of numbers stays a string.
        QTest::newRow("a replayed route, location off")
            << LaunchSettings{"", "phone", "", "/logs/walk.nmea", "", ""}
            << "launch({ location: '/logs/walk.nmea' })";
        QTest::newRow("off") << LaunchSettings{"", "", "", "off", "", ""} << "launch({ location: 'off' })";
        // The engine is written ahead of args, and the order matters because the whole call is
        // compared as text.
        QTest::newRow("on the Chromium engine")
            << LaunchSettings{"", "", "demo/page.html", "", "", "chromium"}
            << "launch({ engine: 'chromium', args: ['--start-page', 'demo/page.html'] })";
    }
    void launch() {
        QFETCH(LaunchSettings, launch);
        QFETCH(QString, call);
        // No steps are passed, so the file holds just the frame around the test. That also makes
        // it the case where the assertion module has to be absent.
        const QString file = TestWriter().write(launch, {});
        QVERIFY2(file.contains(QStringLiteral("before(async () => { lumo = await %1; });").arg(call)),
                 qPrintable(file));
        QVERIFY(file.contains(QStringLiteral("import { launch } from 'lumo-test';")));
        QVERIFY2(!file.contains(QStringLiteral("assert")), "no assertion module without a check");
    }

    // Every step is on disk as soon as it is taken; a merged stop replaces its select in place.
    void fileAfterEveryStep() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.test.js"));
        Recorder recorder(path, {});
        // Saved before the first step, so the file exists from the start with an empty test in it,
        // which the first read below checks.
        QVERIFY(recorder.save());
        // Opens the file anew on each call, so it sees what has really reached the disk. "(none)"
        // keeps a file that cannot be opened apart from a test without steps, which gives an empty
        // list.
        const auto read = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? body(QString::fromUtf8(file.readAll()))
                                                  : QStringList{"(none)"};
        };
        QCOMPARE(read(), QStringList{});
        // There is no save() between add() and the read, so add() itself has to write the file.
        recorder.add(native(Kind::Select, roleName("wheel", "w"), "1"));
        QCOMPARE(read(), QStringList{"await lumo.select('w', '1');"});
        // The same wheel again, so the file must be rewritten and not appended to: '1' has to
        // vanish from it, with Back following '2'.
        recorder.add(native(Kind::Select, roleName("wheel", "w"), "2"));
        recorder.add(only(Kind::Back));
        QCOMPARE(read(), (QStringList{"await lumo.select('w', '2');", "await lumo.back();"}));
        // The parent folders do not exist and are not created, so save() must report the failure
        // through its result.
        Recorder unwritable(dir.filePath(QStringLiteral("missing/folder/x.test.js")), {});
        QVERIFY(!unwritable.save());
    }
};

// The test class lives in this .cpp file, so the moc file included below has to stay with it.
LUMO_TEST_MAIN(RecorderTest)
#include "tst_recorder.moc"
