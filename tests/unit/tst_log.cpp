// The log's one format: container lines as they are, page and toolkit lines marked; long values cut
// with their length; every entry reaches the sinks; the toolkit's noise is kept from the terminal.
#include "core/EngineOutput.h"
#include "core/Log.h"
#include "core/PageConsoleMessage.h"

#include <QLoggingCategory>
#include <QTest>

// Entries are a column of render_data() and need to be known to QVariant.
Q_DECLARE_METATYPE(Log::Entry)

namespace {

// The name is that of Qt's own font database category, so a message logged here looks to the log
// like one from the toolkit.
Q_LOGGING_CATEGORY(fontCategory, "qt.text.font.db")

Log::Entry entryOf(Log::Origin origin, Log::Level level, const QString &text, const QString &location = {}) {
    Log::Entry entry;
    entry.origin = origin;
    entry.level = level;
    entry.text = text;
    entry.location = location;
    return entry;
}

// Builds a message as the page's hook sends it: mark, place, mark, text. An empty place still
// leaves both marks, which differs from a text with a single mark.
QString placed(const QString &place, const QString &text) {
    return PageConsoleMessage::placeSeparator + place + PageConsoleMessage::placeSeparator + text;
}

} // namespace

class LogTest : public QObject {
    Q_OBJECT

private slots:
    void render_data() {
        QTest::addColumn<Log::Entry>("entry");
        QTest::addColumn<QString>("line");
        using O = Log::Origin;
        using L = Log::Level;
        QTest::newRow("container line unchanged")
            << entryOf(O::Container, L::Info, "回调ID:%@, 回调数据:x") << "回调ID:%@, 回调数据:x";
        // The entry has a place, but at Info level it is left out of the line. The warning below
        // shows it.
        QTest::newRow("page log") << entryOf(O::Page, L::Info, "hello", "index.html:3") << "[page] hello";
        QTest::newRow("page warning names its place")
            << entryOf(O::Page, L::Warning, "careful", "js/a.js:4") << "[page warning js/a.js:4] careful";
        QTest::newRow("page error without place") << entryOf(O::Page, L::Error, "x") << "[page error] x";
        // Only the first line gets the mark, since the entry is rendered as one piece.
        QTest::newRow("page multi-line stays whole")
            << entryOf(O::Page, L::Info, "one\ntwo") << "[page] one\ntwo";
        QTest::newRow("toolkit with category")
            << entryOf(O::Toolkit, L::Warning, "no font", "qt.text.font.db")
            << "[qt warning qt.text.font.db] no font";
    }
    void render() {
        QFETCH(Log::Entry, entry);
        QFETCH(QString, line);
        QCOMPARE(Log::render(entry), line);
    }

    void longValuesAreCutWithTheirLength() {
        // The surplus of 500 has to be larger than the label and the length note together, or the
        // cut line would not be shorter than the payload.
        const QString payload(Log::payloadLimit + 500, QLatin1Char('a'));
        const QString line = Log::format(QStringLiteral("文件内容:%@"), {payload});
        QVERIFY(line.size() < payload.size());
        // The note gives the length of the whole value, not of the part that was cut off.
        QVERIFY(line.endsWith(QStringLiteral("… (%1 characters)").arg(payload.size())));
        QCOMPARE(Log::format(QStringLiteral("文件内容:%@"), {QStringLiteral("short")}),
                 QStringLiteral("文件内容:short"));
    }

    void pageMessagesKeepTheirWholeText() {
        // The cut belongs to format(), which fills in values. render() leaves the text alone, so
        // twice the limit comes through whole.
        const QString payload(Log::payloadLimit * 2, QLatin1Char('p'));
        QCOMPARE(Log::render(entryOf(Log::Origin::Page, Log::Level::Info, payload)),
                 QStringLiteral("[page] ") + payload);
    }

    void consolePlace_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("location");
        const QString www = QStringLiteral("/apps/demo/www");
        QTest::newRow("hook's place inside www")
            << placed("file:///apps/demo/www/js/a.js:12", "hi") << "userscript" << 40 << "hi"
            << "js/a.js:12";
        // Without marks the engine's source and line are used, shortened to a path relative to the
        // www folder.
        QTest::newRow("engine's place") << "Uncaught TypeError: x"
                                        << "file:///apps/demo/www/index.html" << 7 << "Uncaught TypeError: x"
                                        << "index.html:7";
        QTest::newRow("outside www keeps its location")
            << placed("http://127.0.0.1:8000/app.js:3", "text") << "" << 0 << "text"
            << "http://127.0.0.1:8000/app.js:3";
        // The application's own origin is cut off just as the www folder is, so a page has one
        // name whichever way it was loaded.
        QTest::newRow("page of the application's origin")
            << "Uncaught SyntaxError: x"
            << "lumo://app/js/b.js" << 3 << "Uncaught SyntaxError: x"
            << "js/b.js:3";
        // The place has no line number and none is added, so the location does not end in ":0".
        QTest::newRow("the bridge's place: a page without a line")
            << placed("lumo://app/demo/a.html", "failed") << "" << 0 << "failed"
            << "demo/a.html";
        QTest::newRow("no place known") << placed("", "bare") << "" << 0 << "bare"
                                        << "";
        // A place needs a closing mark too. Without one the message stays whole, the mark
        // included.
        QTest::newRow("a lone mark is text") << QString(PageConsoleMessage::placeSeparator) + "odd"
                                             << "" << 0 << QString(PageConsoleMessage::placeSeparator) + "odd"
                                             << "";
    }
    void consolePlace() {
        QFETCH(QString, message);
        QFETCH(QString, sourceId);
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QString, location);
        const Log::Entry entry =
            PageConsoleMessage::entry(1, message, line, sourceId, QStringLiteral("/apps/demo/www"));
        QCOMPARE(entry.origin, Log::Origin::Page);
        // The 1 passed as the level above has to come out as a warning.
        QCOMPARE(entry.level, Log::Level::Warning);
        QCOMPARE(entry.text, text);
        QCOMPARE(entry.location, location);
    }

    void engineLines_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("line"); // empty: not the engine's
        // Of the header's parts, separated by colons, only the severity and the source position
        // are kept. The numbers and the time are dropped.
        QTest::newRow("error") << "[1234:1250:1217/021500.123456:ERROR:command_buffer_proxy_impl.cc(126)] "
                                  "ContextResult::kTransientFailure"
                               << "[engine error command_buffer_proxy_impl.cc(126)] "
                                  "ContextResult::kTransientFailure";
        QTest::newRow("warning") << "[9:9:1217/021500.1:WARNING:gpu_init.cc(5)] no GPU"
                                 << "[engine warning gpu_init.cc(5)] no GPU";
        // This line has no header in brackets and is known by its wording, so its text is kept
        // entire.
        QTest::newRow("the inspector opened")
            << "DevTools listening on ws://127.0.0.1:9222/devtools/browser/1a2b"
            << "[engine info DevTools] DevTools listening on ws://127.0.0.1:9222/devtools/browser/1a2b";
        QTest::newRow("another program's text") << "lumo-debug: --device takes phone or tablet"
                                                << "";
        // An opening bracket is not enough; the parts of a header have to follow.
        QTest::newRow("a bracket alone") << "[not the engine] text"
                                         << "";
    }
    void engineLines() {
        QFETCH(QString, raw);
        QFETCH(QString, line);
        const auto entry = EngineOutput::entryOf(raw);
        // A line that is not the engine's gives no entry, which becomes the empty text of the
        // column.
        QCOMPARE(entry ? Log::render(*entry) : QString(), line);
        // Verbose only: the engine's own trouble says nothing of the application.
        QVERIFY(!entry || entry->detail);
    }

    void toolkitMessagesReachTheSinks() {
        QList<Log::Entry> seen;
        // The sink keeps a reference to the local list, so it is removed before any check below
        // can return early.
        const int id = Log::addSink([&seen](const Log::Entry &entry, const QString &) { seen << entry; });
        Log::captureToolkitMessages();
        qWarning("a real warning");
        // The category marks this as detail. The next message has no category of its own and can
        // be known only by its text.
        qCWarning(fontCategory) << "font fallback";
        qWarning("  OpenType support missing for \"\", script 14");
        qWarning("Remote debugging server started successfully. Try pointing a Chromium-based browser to "
                 "http://127.0.0.1:9222");
        Log::writeDetail(QStringLiteral("subview <QQuickText: 0x1>"));
        Log::removeSink(id);
        // Restoring the default handler undoes captureToolkitMessages(), which would otherwise
        // stay in force for the whole process.
        qInstallMessageHandler(nullptr);
        // Four toolkit messages and one detail line make five entries. This one would be a sixth
        // if the sink were still attached.
        Log::write(QStringLiteral("after removal"));
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen[0].origin, Log::Origin::Toolkit);
        QCOMPARE(seen[0].level, Log::Level::Warning);
        QVERIFY(!seen[0].detail);
        QVERIFY(seen[1].detail);
        QVERIFY(seen[2].detail);
        QCOMPARE(seen[3].level, Log::Level::Info); // information, though raised as a warning
        // Written by the container's side, the line has no mark although it is a detail.
        QCOMPARE(Log::render(seen[4]), QStringLiteral("subview <QQuickText: 0x1>"));
        QVERIFY(seen[4].detail);
    }
};

QTEST_GUILESS_MAIN(LogTest)
#include "tst_log.moc"
