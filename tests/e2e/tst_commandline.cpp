// lumo-debug as a user runs it: usage errors and their exit status, --help and --version, and an
// application made by --init that then runs.
#include "../support/TestApplication.h"
#include "../support/net/RawHttpServer.h"
#include "app/CommandLineHelp.h"
#include "app/CommandLineOptions.h"

#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

namespace {

// What a finished lumo-debug process left behind. A status of -1 stands for a run without an exit
// code of its own, such as one ended by a crash, so it can't be mistaken for the 0, 1 or 2 that
// the tests expect.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Blocks this thread until the process ends, so a server living in this test's event loop could
// not answer meanwhile; lumoDebugServed() is for that case. Both output streams are read after the
// end and kept apart.
Run lumoDebug(const QStringList &arguments, int timeoutMs = 60000) {
    QProcess process;
    process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE), arguments);
    process.waitForFinished(timeoutMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Runs lumo-debug while this process's event loop goes on (a test server here answers it).
Run lumoDebugServed(const QStringList &arguments) {
    QProcess process;
    QEventLoop loop;
    // Connected before the start, so that even a very short run can't finish unnoticed and leave
    // the loop waiting for its timer.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE), arguments);
    // The loop has two ways out, the process's end or this 60 second limit. The state check after
    // it tells them apart: a process still running means that the limit came first.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // After the kill the process has to be reaped before the QProcess leaves scope. The empty
        // Run returned next carries status -1, which fails the caller's comparison.
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A file that can't be opened reads as empty text. The polling checks rely on this, since they
// start reading a log before lumo-debug has created it.
QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Runs the built executable as a separate process and judges it from outside, by exit status,
// standard output and error, log, trace and screenshot. The tests share one scratch folder, so
// they keep apart by giving their homes and logs names of their own; a log is appended to by later
// runs, and a reused name would mix their lines.
class CommandLineTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;
    // Keeps listening from initTestCase() until the test object goes, which holds its port
    // occupied for the "port in use" row.
    QTcpServer busyPort_;

    QString path(const QString &name) const { return scratch_.filePath(name); }

    // The routes fixture's www/ with container.xml naming that start page.
    QString routesApp(const QString &startPage) {
        // A start page may contain slashes and '#', so its hash names the folder instead. Rows
        // with the same start page share a folder: QFile::copy() does not overwrite, so the
        // earlier copies stay, and container.xml is written again with the same content.
        const QString app = path(QStringLiteral("routes-") + QString::number(qHash(startPage)));
        QDir(app).mkpath(QStringLiteral("www"));
        for (const char *file : {"www/index.html", "www/router.js", "www/jump.html", "Info.plist"})
            QFile::copy(QStringLiteral(LUMO_FIXTURES_DIR "/routes/") + QLatin1String(file),
                        app + QLatin1Char('/') + QLatin1String(file));
        // The start page is escaped because it lands inside an XML attribute, where a quote or an
        // ampersand would break the file. The file is closed on return, so its content is on disk
        // before lumo-debug reads it.
        QFile configuration(app + QStringLiteral("/container.xml"));
        if (configuration.open(QIODevice::WriteOnly))
            configuration.write(QStringLiteral("<container version=\"1\">\n  <start-page src=\"%1\"/>\n"
                                               "  <service name=\"Page\" class=\"CDVPage\"/>\n</container>\n")
                                    .arg(startPage.toHtmlEscaped())
                                    .toUtf8());
        return app;
    }

private slots:
    void initTestCase() {
        QVERIFY(busyPort_.listen(QHostAddress::LocalHost));
        // This folder exists but lacks a www/ inside, which separates the "no www/" error from the
        // "does not exist" one.
        QDir(scratch_.path()).mkpath(QStringLiteral("no-www"));
        QDir(scratch_.path()).mkpath(QStringLiteral("a-folder"));
        // An ordinary file, used as a home itself and as the parent of a home.
        QFile file(path(QStringLiteral("a-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // Each row pairs arguments with a fragment that the message must contain. Mostly it is the
    // option at fault or the reason, so a run refused for some other cause doesn't pass.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString app = TestApplication::fixtureAppDir();
        QTest::newRow("unknown option") << QStringList{"--colour"} << "lumo-debug --help";
        QTest::newRow("stray argument") << QStringList{"index.html"} << "lumo-debug --help";
        QTest::newRow("bad device") << QStringList{"--device", "watch"} << "--device";
        QTest::newRow("bad debug button") << QStringList{"--debug-button", "hidden"} << "--debug-button";
        QTest::newRow("missing app folder") << QStringList{"--app", path("typo")} << "does not exist";
        QTest::newRow("app folder without www") << QStringList{"--app", path("no-www")} << "no www/";
        QTest::newRow("home is a file") << QStringList{"--app", app, "--home", path("a-file")} << "is a file";
        // The parent is a regular file, so creating the folder fails whatever rights the test runs
        // with.
        QTest::newRow("home cannot be made")
            << QStringList{"--app", app, "--home", path("a-file/home")} << "cannot be created";
        QTest::newRow("log in a missing folder")
            << QStringList{"--app", app, "--log", path("missing/log.txt")} << "--log";
        QTest::newRow("screenshot is a folder")
            << QStringList{"--app", app, "--screenshot", path("a-folder")} << "--screenshot";
        QTest::newRow("trace in a missing folder")
            << QStringList{"--app", app, "--trace", path("missing/trace.json")} << "--trace";
        QTest::newRow("har in a missing folder")
            << QStringList{"--app", app, "--har", path("missing/traffic.har")} << "--har";
        QTest::newRow("unknown network") << QStringList{"--network", "3g"} << "--network takes offline";
        // The value has the form of four numbers joined by underscores, and just the third, -1, is
        // out of range. It must be refused with the same message as an unknown name.
        QTest::newRow("network with a negative rate")
            << QStringList{"--network", "0_100_-1_10"} << "--network takes offline";
        // Making an application and running one don't mix. The message has to repeat the option
        // together with its value, "--device tablet".
        QTest::newRow("init with run options")
            << QStringList{"--init", path("made"), "--device", "tablet"} << "--device tablet";
        QTest::newRow("port in use") << QStringList{"--app", app, "--remote-debugging",
                                                    QString::number(busyPort_.serverPort())}
                                     << "already in use";
        QTest::newRow("parent pipe not a number")
            << QStringList{"--app", app, "--parent-pipe", "stdin"} << "--parent-pipe takes a file descriptor";
        // 987 passes as a number, unlike "stdin" in the row above, so this row reaches the later
        // check that the descriptor is open.
        QTest::newRow("parent pipe not open")
            << QStringList{"--app", app, "--parent-pipe", "987"} << "not an open file descriptor";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // Named after the row, so that a home made by one row can't be blamed on another. Rows
        // that bring their own --home keep it.
        const QString home = path(QStringLiteral("home-%1").arg(QTest::currentDataTag()));
        if (!arguments.contains(QStringLiteral("--home")))
            arguments << QStringLiteral("--home") << home;
        const Run run = lumoDebug(arguments << QStringLiteral("--headless"));
        // Status 2 marks a refused command line, as distinct from the 1 of a timed run whose start
        // page was not found.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY2(run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err)); // the message alone
        // The arguments must be checked before the home folder is made, or a mere typing error
        // would leave a folder behind.
        QVERIFY(!QFileInfo::exists(home));
    }

    void helpAndVersion() {
        const Run help = lumoDebug({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        // The short form must print exactly the same text, so the checks below on help.out hold
        // for both.
        QCOMPARE(lumoDebug({QStringLiteral("-h")}).out, help.out);
        QVERIFY(help.out.startsWith(QStringLiteral("Usage: lumo-debug [--app DIR]")));
        // The synopsis is the text before the first blank line. Taking it alone makes sure that
        // the option is named there and not just in the table below.
        const QString synopsis = help.out.section(QStringLiteral("\n\n"), 0, 0);
        QVERIFY2(synopsis.contains(QStringLiteral("[--debug-menu]")), qPrintable(synopsis));
        for (const char *option : {"--watch", "--trace FILE", "--verbose", "--init DIR", "--version",
                                   "--location LAT,LON|FILE|off", "--camera FILE|DIR", "-h, --help"})
            QVERIFY2(help.out.contains(QLatin1String(option)), option);
        // One row per option, in the synopsis's order, every description in one column.
        const QStringList rows =
            help.out.section(QStringLiteral("Options:\n"), 1).split('\n', Qt::SkipEmptyParts);
        // Too few rows would let the loop below pass with little or nothing checked, and an empty
        // list has no first row to measure.
        QVERIFY(rows.size() > 10);
        // The first row sets the column for the rest. If its description began at 30, then in each
        // row the characters at 28 and 29 must be spaces and the one at 30 must not be. The size
        // check comes first because at() needs an index inside the row.
        const qsizetype column = rows.constFirst().indexOf(QStringLiteral("The application folder"));
        for (const QString &row : rows)
            QVERIFY2(row.size() > column && row.mid(column - 2, 2) == QStringLiteral("  ") &&
                         !row.at(column).isSpace(),
                     qPrintable(row));
        // The two trailing spaces are the padding before a description. They tie the search to the
        // table, since the synopsis writes its options in brackets.
        QVERIFY(help.out.indexOf(QStringLiteral("--remote-debugging PORT  ")) <
                help.out.indexOf(QStringLiteral("--location LAT,LON|FILE|off  ")));
        QVERIFY(help.out.indexOf(QStringLiteral("--location LAT,LON|FILE|off  ")) <
                help.out.indexOf(QStringLiteral("--camera FILE|DIR  ")));
        const Run version = lumoDebug({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        // The three lines are read with value(), which gives an empty string for a missing line,
        // so a shorter output fails the comparison instead of reading past the list.
        const QStringList versionLines = version.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(versionLines.value(0), CommandLineHelp::version());
        QVERIFY(version.out.startsWith(QStringLiteral("lumo-debug ")));
        // The engine's own version, which an application's bundler targets.
        QVERIFY2(
            versionLines.value(1).contains(QRegularExpression(QStringLiteral("Chromium \\d+\\.\\d+\\."))),
            qPrintable(version.out));
        // The second engine's, or that it is missing and which package brings it.
        QVERIFY2(
            versionLines.value(2).contains(QRegularExpression(QStringLiteral(
                "^chromium engine: (Chromium \\d+\\.|not installed \\(the Debian package chromium\\))"))),
            qPrintable(version.out));
    }

    void deviceInAnyLetterCase() {
        QString error;
        // Calls the parser directly, without a process. The list starts with the program's name,
        // as argv does, and the value comes out in lower case: "Tablet" is stored as "tablet".
        const auto options = CommandLineOptions::parse(
            {QStringLiteral("lumo-debug"), QStringLiteral("--device"), QStringLiteral("Tablet")}, &error);
        QCOMPARE(error, QString());
        QCOMPARE(options.device, QStringLiteral("tablet"));
    }

    void initThenRun() {
        // The space in the name takes a path with a space through --init, --app and the log.
        const QString app = path(QStringLiteral("Hello Lumo"));
        const Run init = lumoDebug({QStringLiteral("--init"), app});
        QCOMPARE(init.status, 0);
        // The folder now holds the application just made, so a second --init must refuse it and
        // not write over the user's files.
        const Run again = lumoDebug({QStringLiteral("--init"), app});
        QCOMPARE(again.status, 2);
        QVERIFY(again.err.contains(QStringLiteral("not empty")));

        const QString log = path(QStringLiteral("hello.log"));
        const QString screenshot = path(QStringLiteral("hello.png"));
        // With --quit-after the process ends by itself, so lumoDebug() gets an exit status without
        // a signal. The same arguments serve both runs below.
        const QStringList arguments{
            "--app", app,     "--home", path("hello-home"), "--headless", "--quit-after",
            "6",     "--log", log,      "--screenshot",     screenshot};
        const Run first = lumoDebug(arguments);
        QCOMPARE(first.status, 0);
        // The second run uses the same home and log. Two start lines are expected afterwards,
        // which shows that a log is continued and not replaced.
        QVERIFY(lumoDebug(arguments).status == 0);
        const QStringList lines = readText(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line at each start names the application; the page's answer came through the bridge.
        QCOMPARE(lines.filter(QStringLiteral(" started ")).size(), 2);
        QVERIFY(lines.first().contains(QDir(app).absolutePath()));
        QVERIFY2(lines.filter(QStringLiteral("Page.getCurrentUri: file://")).size() == 2,
                 qPrintable(lines.join('\n')));
        // QImage is null for a missing file as well as for one that can't be decoded, so this
        // covers both.
        QVERIFY(!QImage(screenshot).isNull());
        // The toolkit's start-up dump stays out of the terminal without --verbose.
        QVERIFY2(!first.err.contains(QStringLiteral("qt.webenginecontext")), qPrintable(first.err));
    }

    // A page's console in the log: marked as the page's, warnings and errors with their place,
    // objects as JSON, a multi-line message one entry; the start line names home and options.
    void pageConsoleInTheLog() {
        const QString log = path(QStringLiteral("console.log"));
        const QString home = path(QStringLiteral("console-home"));
        // --watch is there to appear in the start line, checked below. Location and camera are
        // left unset, so that line must give their defaults.
        const Run run =
            lumoDebug({"--app", TestApplication::fixtureAppDir(), "--home", home, "--start-page",
                       "console.html", "--headless", "--quit-after", "4", "--log", log, "--watch"});
        QCOMPARE(run.status, 0);
        const QString text = readText(log);
        const QStringList lines = text.split(QLatin1Char('\n'));
        // The comparison is with whole lines, so a missing place, an extra prefix or trailing text
        // fails. The objects must be written as compact JSON with their keys in this order.
        for (const char *line :
             {"[page] plain line", R"([page] {"answer":42,"list":[1,"two"]})",
              "[page warning js/console.js:3] careful now",
              R"([page error js/console.js:4] broken {"code":7})", "[page] cart has 3 items",
              "[page error js/console.js:7] Uncaught ReferenceError: undefinedFunction is not defined"})
            QVERIFY2(lines.contains(QString::fromUtf8(line)), qPrintable(text));
        // Searched in the whole text because the message spans two lines. The second one must
        // stand bare, without a "[page]" of its own.
        QVERIFY2(text.contains(QStringLiteral("\n[page] first line\nsecond line\n")), qPrintable(text));
        QVERIFY2(lines.first().contains(QStringLiteral("home %1;").arg(QDir(home).absolutePath())),
                 qPrintable(lines.first()));
        for (const char *option : {"--watch", "location: the system's source", "camera: the system camera"})
            QVERIFY2(lines.first().contains(QLatin1String(option)), qPrintable(lines.first()));
        // Standard error is a pipe here: no colour codes.
        QVERIFY(run.err.contains(QStringLiteral("[page warning js/console.js:3] careful now")));
        // 033 is the escape character that begins a terminal colour sequence.
        QVERIFY(!run.err.contains(QLatin1Char('\033')));
    }

    // SIGTERM and SIGINT quit as closing the window does: the trace ends as JSON and holds the
    // call still waiting for its answer.
    void signalsCloseTheTrace_data() {
        QTest::addColumn<int>("signal");
        // The cast gives the value the column's type, int, which QFETCH asks for.
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalsCloseTheTrace() {
        QFETCH(int, signal);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString trace = path(tag + QStringLiteral(".json"));
        const QString log = path(tag + QStringLiteral(".log"));
        // Started here and not through lumoDebug(), because the signal needs the process's id
        // while it runs. There is no --quit-after, so the signal is what has to end it.
        QProcess process;
        process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE),
                      {"--app", TestApplication::fixtureAppDir(), "--home", path(tag + "-home"),
                       "--start-page", "waiting.html", "--headless", "--trace", trace, "--log", log});
        // The signal has to wait for this line. Sent sooner, it could arrive before the page has
        // made the call that the trace must show as unanswered.
        QTRY_VERIFY_WITH_TIMEOUT(readText(log).contains(QStringLiteral("[page] waiting for a date")), 30000);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(15000));
        // A process killed by the signal's default action would count as a crash exit. A normal
        // exit with 0 shows that the signal was turned into an orderly quit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QFile file(trace);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        // The whole file must parse. A trace cut off before its closing bracket would set the
        // error checked next.
        const QJsonArray events = QJsonDocument::fromJson(file.readAll(), &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QStringList seen;
        // Joins an event's name and status into one string, such as "Picker.date unanswered", so
        // one lookup checks both. Events without these fields add harmless blanks.
        for (const QJsonValue &event : events)
            seen << event[QStringLiteral("name")].toString() + QLatin1Char(' ') +
                        event[QStringLiteral("args")][QStringLiteral("status")].toString();
        QVERIFY2(seen.contains(QStringLiteral("Page.getCurrentUri OK")), qPrintable(seen.join(", ")));
        QVERIFY2(seen.contains(QStringLiteral("Picker.date unanswered")), qPrintable(seen.join(", ")));
    }

    // Bundler output with absolute /assets/ paths runs unchanged, and a lazy chunk that imports the
    // entry back gets the same module; a page whose scripts are missing says why it stays blank.
    void bundledPages() {
        // Run straight from the fixtures folder, with nothing copied or rewritten, so the absolute
        // /assets/ paths are met as the bundler left them.
        const QString app = QStringLiteral(LUMO_FIXTURES_DIR "/bundled");
        const QString log = path(QStringLiteral("bundled.log"));
        QCOMPARE(lumoDebug({"--app", app, "--home", path("bundled-home"), "--headless", "--quit-after", "4",
                            "--log", log})
                     .status,
                 0);
        const QString text = readText(log);
        QVERIFY2(
            text.contains(QStringLiteral("[page] bundled app: hello from the bundled module; colour rgb(12, "
                                         "34, 56); at file://")),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("/www/index.html")), qPrintable(text));
        // If the entry were loaded under two addresses, it would run twice and give two modules.
        // The count and the comparison by the page itself rule that out.
        QVERIFY2(text.contains(QStringLiteral("entry ran 1 time(s); one module by both paths: true")),
                 qPrintable(text));

        // A log of its own keeps the first run's lines out of the checks below. The exit status is
        // still 0: the start page itself was found, and only its scripts are missing.
        const QString brokenLog = path(QStringLiteral("broken.log"));
        QCOMPARE(lumoDebug({"--app", app, "--home", path("bundled-home"), "--start-page", "broken.html",
                            "--headless", "--quit-after", "4", "--log", brokenLog})
                     .status,
                 0);
        const QString broken = readText(brokenLog);
        QVERIFY2(broken.contains(QStringLiteral(
                     "ERROR: The script of broken.html failed to load: no such file assets/missing-0000.js")),
                 qPrintable(broken));
        QVERIFY2(broken.contains(QStringLiteral("The page stays blank: 1 of its scripts failed to load")),
                 qPrintable(broken));
    }

    // Both turns on both devices: in orientationchange and in the turn's one resize, every field
    // already tells the new orientation, and the page is laid out at the view's whole width.
    void turnsTellOneStory_data() {
        // The width is given for portrait alone; in landscape the test compares the fields with
        // one another.
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("portraitWidth");
        QTest::newRow("phone") << "phone" << 375;
        QTest::newRow("tablet") << "tablet" << 768;
    }
    void turnsTellOneStory() {
        QFETCH(QString, device);
        QFETCH(int, portraitWidth);
        // One log per device, since the exact list of events at the end would otherwise also hold
        // the other device's.
        const QString log = path(QStringLiteral("turns-%1.log").arg(device));
        QCOMPARE(
            lumoDebug({"--app", LUMO_FIXTURES_DIR "/device", "--home", path("turns-home"), "--device", device,
                       "--start-page", "turn.html", "--headless", "--quit-after", "5", "--log", log})
                .status,
            0);
        const QStringList lines = readText(log).split(QLatin1Char('\n'));
        QStringList stories;
        for (const QString &line : lines) {
            // A line reads "[page] turned {...}". Split at spaces, part 0 is the mark, part 1 the
            // tag, and everything from part 2 on is the JSON, which may contain spaces itself.
            const QString tag = line.section(QLatin1Char(' '), 1, 1);
            if (!line.startsWith(QStringLiteral("[page] ")) ||
                (tag != QLatin1String("turned") && tag != QLatin1String("resized")))
                continue;
            const QJsonObject fields =
                QJsonDocument::fromJson(line.section(QLatin1Char(' '), 2).toUtf8()).object();
            // The screen's own answer is the reference. The view, the media query, the orientation
            // type and the angle must agree with it within the same event, so a field that lags
            // behind by one event is caught.
            const bool landscape = fields["screenLandscape"].toBool();
            for (const char *field : {"viewLandscape", "mediaLandscape", "typeLandscape", "angleLandscape"})
                QVERIFY2(fields[QLatin1String(field)].toBool() == landscape, qPrintable(line));
            // Equal widths mean that the page's layout fills the view, with no strip left over
            // from the former orientation.
            QCOMPARE(fields["clientWidth"].toInt(), fields["innerWidth"].toInt());
            if (!landscape)
                QCOMPARE(fields["innerWidth"].toInt(), portraitWidth);
            stories << tag + (landscape ? QStringLiteral(" landscape") : QStringLiteral(" portrait"));
        }
        // The exact list checks several things at once: each turn comes before its resize, a turn
        // brings a single resize, and both directions happen. A log without such lines fails here
        // as well, though the loop had nothing to check.
        QCOMPARE(stories, QStringList({"turned landscape", "resized landscape", "turned portrait",
                                       "resized portrait"}));
    }

    // A page without a viewport meta is laid out 980 wide and shown whole, with no sideways scroll.
    void pageWithoutViewportIsShownWhole() {
        const QString log = path(QStringLiteral("wide.log"));
        QCOMPARE(lumoDebug({"--app", LUMO_FIXTURES_DIR "/device", "--home", path("wide-home"), "--start-page",
                            "wide.html", "--headless", "--quit-after", "4", "--log", log, "--screenshot",
                            path(QStringLiteral("wide.png"))})
                     .status,
                 0);
        // filter() keeps the lines that contain the mark. The check after it guards constFirst(),
        // which must not be called on an empty list, and prints the whole log when the page
        // reported nothing.
        const QStringList found =
            readText(log).split(QLatin1Char('\n')).filter(QStringLiteral("[page] layout "));
        QVERIFY2(!found.isEmpty(), qPrintable(readText(log)));
        const QJsonObject layout =
            QJsonDocument::fromJson(found.constFirst().section(QLatin1Char(' '), 2).toUtf8()).object();
        // The two widths tell different things: clientWidth is how wide the page is laid out,
        // innerWidth how much of it is visible. Both at 980 mean that it is zoomed out until it
        // fits.
        QCOMPARE(layout["clientWidth"].toInt(), 980);
        QCOMPARE(layout["innerWidth"].toInt(), 980);
        QVERIFY(!layout["horizontalScroll"].toBool());
    }

    // The page sees the simulated phone, in the real engine, and hears the screen turn both ways.
    void pagesSeeTheDevice() {
        const QString log = path(QStringLiteral("device.log"));
        QCOMPARE(lumoDebug({"--app", LUMO_FIXTURES_DIR "/device", "--home", path("device-home"),
                            "--start-page", "turn.html", "--headless", "--quit-after", "5", "--log", log})
                     .status,
                 0);
        const QStringList lines = readText(log).split(QLatin1Char('\n'));
        // Finds the first report with a tag and parses what follows it. The space after the tag
        // keeps "start" from matching a longer word. Without a report the object is empty and its
        // fields read as "" or 0, so the comparisons below fail and nothing crashes.
        const auto seen = [&lines](const QString &tag) {
            const QStringList found = lines.filter(QStringLiteral("[page] ") + tag + QLatin1Char(' '));
            return found.isEmpty()
                       ? QJsonObject()
                       : QJsonDocument::fromJson(found.constFirst().section(QLatin1Char(' '), 2).toUtf8())
                             .object();
        };
        const QJsonObject start = seen(QStringLiteral("start"));
        // Checked apart from the fields so that a page which never reported shows the whole log.
        QVERIFY2(!start.isEmpty(), qPrintable(lines.join('\n')));
        QCOMPARE(start["screen"].toString(), QStringLiteral("375x667"));
        QCOMPARE(start["viewport"].toInt(), 375);
        QCOMPARE(start["ratio"].toDouble(), 2.0);
        QVERIFY(start["touch"].toBool());
        QVERIFY(start["coarse"].toBool());
        QVERIFY(start["hoverNone"].toBool());
        QCOMPARE(start["touchPoints"].toInt(), 5);
        QCOMPARE(start["angle"].toInt(), 0);
        QVERIFY2(start["agent"].toString().contains(QStringLiteral("(iPhone; iOS 16.0; Scale/2.00)")),
                 qPrintable(start["agent"].toString()));
        QCOMPARE(start["platform"].toString(), QStringLiteral("iPhone"));
        const QJsonObject landscape = seen(QStringLiteral("landscape"));
        // The screen's sides swap, 375x667 to 667x375, and the viewport takes the new width of
        // 667.
        QCOMPARE(landscape["screen"].toString(), QStringLiteral("667x375"));
        QCOMPARE(landscape["viewport"].toInt(), 667);
        QCOMPARE(landscape["angle"].toInt(), 90);
        QCOMPARE(landscape["type"].toString(), QStringLiteral("landscape-primary"));
        const QJsonObject portrait = seen(QStringLiteral("portrait"));
        // Back at the first values, so the second turn has undone the first one completely.
        QCOMPARE(portrait["screen"].toString(), QStringLiteral("375x667"));
        QCOMPARE(portrait["viewport"].toInt(), 375);
    }

    void inspectorNamesTheVersion() {
        QTcpServer probe;
        // Listening without a port number makes the system pick a free one. The probe must be
        // closed before lumo-debug starts, or the port would still be taken.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcess process;
        process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE),
                      {"--app", TestApplication::fixtureAppDir(), "--home", path("inspector-home"),
                       "--headless", "--quit-after", "20", "--remote-debugging", QString::number(port)});
        QNetworkAccessManager network;
        QJsonObject version;
        // The macro evaluates this lambda again and again until it returns true. While lumo-debug
        // is starting, the connection is refused, the reply is empty and so is the parsed object,
        // which leads to another try. The inner loop waits for one reply, as the request is
        // asynchronous.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QNetworkReply *reply = network.get(
                    QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/version").arg(port))));
                QEventLoop wait;
                QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
                wait.exec();
                version = QJsonDocument::fromJson(reply->readAll()).object();
                reply->deleteLater();
                return !version.isEmpty();
            }(),
            20000);
        process.terminate();
        process.waitForFinished(10000);
        // The first word of the Browser field is compared. CommandLineHelp::version() has the name
        // and the number parted by a space, the field by a slash: "lumo-debug 1.2" has to appear
        // as "lumo-debug/1.2".
        QCOMPARE(version[QStringLiteral("Browser")].toString().section(QLatin1Char(' '), 0, 0),
                 QStringLiteral("lumo-debug/") + CommandLineHelp::version().section(QLatin1Char(' '), 1));
    }

    // A single-page app as its router addresses it: history-mode routes answered with the start
    // page's document, a deep link as the start page, hash routes and queries in the start page from
    // container.xml and the command line, and a file location of www/ sent to the app's origin.
    void singlePageAppRoutes_data() {
        QTest::addColumn<QString>("configured"); // container.xml's start page
        QTest::addColumn<QString>("startPage");  // --start-page, when given
        QTest::addColumn<QString>("line");
        // No --start-page here, so the address from container.xml is used; the next row overrides
        // the same address from the command line.
        QTest::newRow("history mode at its start page") << "lumo://app/"
                                                        << ""
                                                        << "[page] route lumo://app/ shows home";
        QTest::newRow("history mode at a deep link") << "lumo://app/"
                                                     << "lumo://app/users/7"
                                                     << "[page] route lumo://app/users/7 shows user 7";
        QTest::newRow("hash route from container.xml")
            << "index.html#/native"
            << ""
            << "[page] route lumo://app/index.html#/native shows native";
        QTest::newRow("query and hash route from the command line")
            << "index.html"
            << "lumo://app/index.html?x=1#/a"
            << "[page] route lumo://app/index.html?x=1#/a shows a";
        // WWW stands for the file URL of the copied www/ folder, which is known only when the test
        // runs. The expected line shows the app's origin instead, with the hash route kept.
        QTest::newRow("file location inside www")
            << "index.html"
            << "WWW/index.html#/native"
            << "[page] route lumo://app/index.html#/native shows native";
        QTest::newRow("a page following a file location inside www")
            << "index.html"
            << "jump.html"
            << "[page] route lumo://app/index.html#/native shows native";
    }
    void singlePageAppRoutes() {
        QFETCH(QString, configured);
        QFETCH(QString, startPage);
        QFETCH(QString, line);
        const QString app = routesApp(configured);
        // The search is case-sensitive and the other rows contain no "WWW", so they pass through
        // unchanged.
        startPage.replace(QStringLiteral("WWW"),
                          QUrl::fromLocalFile(app + QStringLiteral("/www")).toString());
        const QString log = path(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".log"));
        // There is no time limit for the run; it is ended below as soon as the expected line is in
        // the log.
        QStringList arguments{"--app", app, "--home", path("routes-home"), "--headless", "--log", log};
        if (!startPage.isEmpty())
            arguments << "--start-page" << startPage;
        QProcess process;
        process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE), arguments);
        // Compares whole lines, so a route with something added to its address or its view doesn't
        // pass. The log is read anew at each try.
        QTRY_VERIFY2_WITH_TIMEOUT(readText(log).split(QLatin1Char('\n')).contains(line),
                                  qPrintable(readText(log)), 30000);
        process.terminate();
        QVERIFY(process.waitForFinished(15000));
        // Read after the process has ended, so it covers the whole run: the router must not have
        // reported a file: address at any moment, not even before the move to the app's origin.
        QVERIFY2(!readText(log).contains(QStringLiteral("route file:")), qPrintable(readText(log)));
    }

    // A start page that cannot be loaded, in each form, logs why and fails a timed run; a route of
    // the app is found.
    void startPageNotFoundFailsATimedRun_data() {
        QTest::addColumn<QString>("app"); // empty: an application whose www/ is empty
        QTest::addColumn<QString>("startPage");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        const QString routes = QStringLiteral(LUMO_FIXTURES_DIR "/routes");
        // Both fields are empty: the test makes the application itself and gives no --start-page,
        // so the default page is the one looked for.
        QTest::newRow("default in an empty www")
            << ""
            << "" << 1 << "ERROR: Start Page at 'www/index.html' was not found.";
        QTest::newRow("path") << routes << "none.html#/a" << 1
                              << "ERROR: Start Page at 'www/none.html#/a' was not found.";
        // An address in the app's origin is reported as the path under www/ that it stands for, in
        // the same wording as a plain path.
        QTest::newRow("app address") << routes << "lumo://app/none.html" << 1
                                     << "ERROR: Start Page at 'www/none.html' was not found.";
        QTest::newRow("remote address")
            << routes << "REMOTE/none.html" << 1 << "Failed to load REMOTE/none.html: HTTP status 404";
        // No file of this name is needed, as the start page's document answers for the route. It
        // is the one row that must end with 0.
        QTest::newRow("route of the app")
            << routes << "lumo://app/native" << 0 << "[page] route lumo://app/native shows native";
    }
    void startPageNotFoundFailsATimedRun() {
        QFETCH(QString, app);
        QFETCH(QString, startPage);
        QFETCH(int, status);
        QFETCH(QString, line);
        RawHttpServer server;
        // Set up for each row, though just the remote one asks it. The answer has a proper HTML
        // body, so the failure has to come from the status 404 and not from an empty page.
        server.respondAlways(
            RawHttpServer::response(404, "<html><body>gone</body></html>", {{"Content-Type", "text/html"}}));
        QVERIFY(server.listen());
        // Drops the trailing slash, because the rows write "REMOTE/none.html" and would otherwise
        // get two.
        const QString remote = server.url(QStringLiteral("/")).chopped(1);
        startPage.replace(QStringLiteral("REMOTE"), remote);
        line.replace(QStringLiteral("REMOTE"), remote);
        if (app.isEmpty()) {
            // An empty www/ gets past the check for a missing one, a usage error with status 2, so
            // the run reaches the loading of the start page.
            QDir(scratch_.path()).mkpath(QStringLiteral("empty-app/www"));
            app = path(QStringLiteral("empty-app"));
        }
        QStringList arguments{"--app",        app, "--home", path("not-found-home"), "--headless",
                              "--quit-after", "3"};
        if (!startPage.isEmpty())
            arguments << "--start-page" << startPage;
        // The server lives in this process and needs its event loop to answer; lumoDebug() would
        // block it for as long as the run lasts.
        const Run run = lumoDebugServed(arguments);
        // Looked for in standard error, as no --log is given. The whole line must match, and it is
        // checked before the status so that a failure prints what the run said.
        QVERIFY2(run.err.split(QLatin1Char('\n')).contains(line), qPrintable(run.err));
        QCOMPARE(run.status, status);
    }
};

LUMO_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
