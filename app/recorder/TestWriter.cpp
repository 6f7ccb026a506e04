/*
 * Turns launch settings and recorded steps into the source of a JavaScript test. write lays out
 * the imports, the launch and close hooks, the helpers that are called and one test body, in which
 * line gives one statement per step. Everything recorded passes through literal or pagePattern on
 * its way into the code, apart from matched coordinates, which are written as numbers. The result
 * depends on the arguments and the client module name alone.
 */
#include "app/recorder/TestWriter.h"

#include <QRegularExpression>

namespace {

using Kind = RecordedStep::Kind;

// These kinds need the script's page variable. PageShown is left out: it waits through lumo and
// comes before the page is fetched.
bool isPageStep(Kind kind) {
    return kind == Kind::PageClick || kind == Kind::PageType || kind == Kind::PageChoose ||
           kind == Kind::CheckPage;
}

// Texts are compared with their runs of white space as one space, as the recorder read them.
const char *pageTextHelper =
    "// The element's text (white space squeezed) once it reads as expected, or as it is after 5 s.\n"
    "async function pageText(page, selector, expected) {\n"
    "  const element = await page.waitForSelector(selector);\n"
    "  await page.waitForFunction((e, want) => e.textContent.replace(/\\s+/g, ' ').trim() === want,\n"
    "                             { timeout: 5000 }, element, expected).catch(() => {});\n"
    "  return element.evaluate(e => e.textContent.replace(/\\s+/g, ' ').trim());\n"
    "}\n";

// A wait that times out is swallowed, so that the assertion fails with the text really there; an
// element that is gone reads as undefined.
const char *screenTextHelper =
    "// A native element's text once it reads as expected, or as it is after 5 s.\n"
    "async function screenText(lumo, locator, expected) {\n"
    "  await lumo.waitFor({ ...locator, text: expected }).catch(() => {});\n"
    "  const element = (await lumo.screen()).find(e => e.role === locator.role && e.name === locator.name);\n"
    "  return element?.text;\n"
    "}\n";

bool isNativeAction(Kind kind) {
    return kind == Kind::Tap || kind == Kind::Select || kind == Kind::Type;
}

// Page input followed by native input: the page most likely opened the screen that the next step
// acts on, which slides in; the client is told to wait for that element first.
bool opensNativeScreen(const RecordedStep &before, const RecordedStep &step) {
    // A locator of the form { x, y } names no element, so there is nothing to wait for and the
    // step runs at once.
    return isPageStep(before.kind) && isNativeAction(step.kind) &&
           step.locator.contains(QStringLiteral("name"));
}

} // namespace

QString TestWriter::literal(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

// The explicit key list puts role before name, where QJsonObject would give them sorted, and drops
// other keys. Numbers keep six significant digits: 123.45678 is written as 123.457.
QString TestWriter::literal(const QJsonObject &locator) {
    QStringList members;
    for (const QString &key :
         {QStringLiteral("role"), QStringLiteral("name"), QStringLiteral("x"), QStringLiteral("y")}) {
        // A missing key gives an undefined value, which passes neither test and is skipped.
        const QJsonValue value = locator.value(key);
        if (value.isString())
            members << key + QStringLiteral(": ") + literal(value.toString());
        else if (value.isDouble())
            members << key + QStringLiteral(": ") + QString::number(value.toDouble());
    }
    return QStringLiteral("{ ") + members.join(QStringLiteral(", ")) + QStringLiteral(" }");
}

// Makes a regular expression literal: a/b.html becomes /a\/b\.html/. It has no anchors, so it also
// matches a longer text that contains the path.
QString TestWriter::pagePattern(const QString &path) {
    // The escape covers the slashes too.
    return QLatin1Char('/') + QRegularExpression::escape(path) + QLatin1Char('/');
}

// Settings that are empty, and the device "phone", are left out; with none left the result is
// empty and the script calls launch() without an argument.
QString TestWriter::launchOptions(const LaunchSettings &launch) const {
    QStringList options;
    if (!launch.engine.isEmpty())
        options << QStringLiteral("engine: ") + literal(launch.engine);
    if (!launch.appDir.isEmpty())
        options << QStringLiteral("app: ") + literal(launch.appDir);
    if (!launch.device.isEmpty() && launch.device != QLatin1String("phone"))
        options << QStringLiteral("device: ") + literal(launch.device);
    // A pair such as "48.2, 16.37" becomes { latitude: 48.2, longitude: 16.37 }, with the digits
    // copied as matched; other text is passed on as a string.
    static const QRegularExpression coordinate(QStringLiteral("^\\s*(-?[0-9.]+)\\s*,\\s*(-?[0-9.]+)\\s*$"));
    const QRegularExpressionMatch fixed = coordinate.match(launch.location);
    if (fixed.hasMatch())
        options << QStringLiteral("location: { latitude: %1, longitude: %2 }")
                       .arg(fixed.captured(1), fixed.captured(2));
    else if (!launch.location.isEmpty())
        options << QStringLiteral("location: ") + literal(launch.location);
    if (!launch.camera.isEmpty())
        options << QStringLiteral("camera: ") + literal(launch.camera);
    if (!launch.startPage.isEmpty())
        options << QStringLiteral("args: ['--start-page', %1]").arg(literal(launch.startPage));
    return options.isEmpty()
               ? QString()
               : QStringLiteral("{ ") + options.join(QStringLiteral(", ")) + QStringLiteral(" }");
}

// Templates with two values fill both in one arg call: with chained calls, a "%2" inside a
// recorded selector would be replaced by the value.
QString TestWriter::line(const RecordedStep &step) const {
    const QString selector = literal(step.selector);
    const QString value = literal(step.value);
    switch (step.kind) {
    case Kind::Tap:
        return QStringLiteral("await lumo.tap(%1);").arg(literal(step.locator));
    case Kind::Select: {
        const QString name = step.locator.value(QStringLiteral("name")).toString();
        return QStringLiteral("await lumo.select(%1, %2);").arg(literal(name), value);
    }
    case Kind::Type: {
        // A field is named as a wheel is: by its name alone.
        const QJsonValue name = step.locator.value(QStringLiteral("name"));
        // A field without a name is given by its whole locator, such as { x: 120, y: 300 }.
        return QStringLiteral("await lumo.type(%1, %2);")
            .arg(name.isString() ? literal(name.toString()) : literal(step.locator), value);
    }
    case Kind::Back:
        return QStringLiteral("await lumo.back();");
    case Kind::Rotate:
        return QStringLiteral("await lumo.rotate(%1);").arg(value);
    case Kind::PageClick:
        return QStringLiteral("await page.locator(%1).click();").arg(selector);
    case Kind::PageType:
        return QStringLiteral("await page.locator(%1).fill(%2);").arg(selector, value);
    case Kind::PageChoose:
        return QStringLiteral("await page.select(%1, %2);").arg(selector, value);
    case Kind::PageShown:
        return QStringLiteral("await lumo.waitFor({ page: %1 });").arg(pagePattern(step.value));
    case Kind::CheckScreen:
        // The expected text goes in twice: the helper waits for it, then the assertion compares
        // with it.
        return QStringLiteral("assert.equal(await screenText(lumo, %1, %2), %2);")
            .arg(literal(step.locator), value);
    case Kind::CheckPage:
        return QStringLiteral("assert.equal(await pageText(page, %1, %2), %2);").arg(selector, value);
    }
    return {};
}

// The search ends at the next PageShown, because page is fetched anew there. For PageShown, Back,
// PageShown, PageClick it is false at index 0 and true at index 2. An index of -1 asks about the
// page open at launch.
bool TestWriter::pageUsedAfter(const QList<RecordedStep> &steps, qsizetype index) {
    for (qsizetype i = index + 1; i < steps.size() && steps[i].kind != Kind::PageShown; ++i)
        if (isPageStep(steps[i].kind))
            return true;
    return false;
}

QStringList TestWriter::helpers(const QList<RecordedStep> &steps) const {
    QStringList found;
    const auto uses = [&](Kind kind) {
        return std::any_of(steps.begin(), steps.end(),
                           [kind](const RecordedStep &s) { return s.kind == kind; });
    };
    if (uses(Kind::CheckPage))
        found << QString::fromUtf8(pageTextHelper);
    if (uses(Kind::CheckScreen))
        found << QString::fromUtf8(screenTextHelper);
    return found;
}

QString TestWriter::write(const LaunchSettings &launch, const QList<RecordedStep> &steps) const {
    const bool checks = std::any_of(steps.begin(), steps.end(), [](const RecordedStep &s) {
        return s.kind == Kind::CheckPage || s.kind == Kind::CheckScreen;
    });
    QStringList out;
    out << QStringLiteral("// Recorded by lumo-debug --record.");
    out << QStringLiteral("import { test, before, after } from 'node:test';");
    // Imported just when a check step will call assert.
    if (checks)
        out << QStringLiteral("import assert from 'node:assert/strict';");
    out << QStringLiteral("import { launch } from %1;").arg(literal(clientModule_)) << QString();
    out << QStringLiteral("let lumo;");
    out << QStringLiteral("before(async () => { lumo = await launch(%1); });").arg(launchOptions(launch));
    // If launch throws, lumo is still undefined, and the ?. keeps the closing hook from failing
    // too.
    out << QStringLiteral("after(() => lumo?.close());") << QString();
    // Each helper ends in a line break and the join adds another, which leaves a blank line after
    // it.
    for (const QString &helper : helpers(steps))
        out << helper;
    const QString title = launch.startPage.isEmpty()
                              ? QStringLiteral("the recorded session")
                              : QStringLiteral("the recorded session on ") + launch.startPage;
    out << QStringLiteral("test(%1, async () => {").arg(literal(title));
    const QString indent = QStringLiteral("  ");
    bool pageDeclared = false;
    // Without page input before the first PageShown, nothing is fetched here and the declaration
    // is left to the loop.
    if (pageUsedAfter(steps, -1)) {
        out << indent + QStringLiteral("let page = await lumo.page();");
        pageDeclared = true;
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // The wait must stand before the step's own line, as the element it acts on may not be
        // there yet.
        if (i > 0 && opensNativeScreen(steps[i - 1], steps[i]))
            out << indent + QStringLiteral("await lumo.waitFor(%1);").arg(literal(steps[i].locator));
        out << indent + line(steps[i]);
        if (steps[i].kind == Kind::PageShown && pageUsedAfter(steps, i)) {
            // A second let for page in the same function would be a syntax error, so later fetches
            // assign to it. A page that gets no input before the next one is shown is not fetched.
            out << indent + (pageDeclared ? QString() : QStringLiteral("let ")) +
                       QStringLiteral("page = await lumo.page();");
            pageDeclared = true;
        }
    }
    out << QStringLiteral("});");
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
