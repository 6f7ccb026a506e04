// The second page engine, Chromium over its DevTools pipe, as a user runs it (--engine chromium,
// headless): the bridge, the console, the application's files and today's CSS; and a browser that is
// missing, ends at once or answers garbage, which ends the run with a clear line instead of a hang.
#include "../support/AutomationClient.h"
#include "../support/TestApplication.h"
#include "../support/net/RawHttpServer.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A file that cannot be opened reads as empty text. The polling tests rely on this while the log
// does not exist yet, and so do the /proc readers when a process ends between being listed and
// being read.
QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString www() {
    return QDir(TestApplication::fixtureAppDir()).filePath(QStringLiteral("www"));
}

// Gives 0 for a process that has gone: its stat text is empty, so there is no second field to
// convert.
qint64 parentOf(const QString &process) {
    const QString stat = readText(QStringLiteral("/proc/%1/stat").arg(process));
    // The name in parentheses may hold blanks; the state and the parent follow its end.
    return stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' ')).value(1).toLongLong();
}

// The processes below an ancestor whose command line holds the text.
QList<qint64> processesBelow(qint64 ancestor, const QString &text) {
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Entries of /proc that are not process numbers convert to 0 and are skipped. The
        // arguments in cmdline are separated by zero bytes, not blanks, so the text searched for
        // must lie within one argument.
        if (entry.toLongLong() <= 0 ||
            !readText(QStringLiteral("/proc/%1/cmdline").arg(entry)).contains(text))
            continue;
        QString process = entry;
        // Climbs from parent to parent until the ancestor is met, or until process 1 or a vanished
        // process ends the chain. With 100 the parent of 110 and 110 the parent of 120, a search
        // below 100 finds both 110 and 120 if their command lines match, but not 100 itself.
        for (qint64 parent; (parent = parentOf(process)) > 1; process = QString::number(parent))
            if (parent == ancestor) {
                found << entry.toLongLong();
                break;
            }
    }
    return found;
}

} // namespace

// Each test runs lumo-debug as a child process and judges it from outside: by its log file or
// standard error, its exit code, its automation port, or the requests a local server recorded. The
// scratch folder is shared by the tests and rows, so a log or application copy needs a name of its
// own there, or one run would read what another left.
class ChromiumEngineTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

    QString path(const QString &name) const { return scratch_.filePath(name); }

    // A stand-in for the browser: a shell script run as LUMO_CHROMIUM.
    QString fakeBrowser(const QString &name, const QString &body) const {
        const QString file = path(name);
        QFile script(file);
        if (!script.open(QIODevice::WriteOnly))
            return QString();
        script.write("#!/bin/sh\n" + body.toUtf8() + '\n');
        // Closing writes out the buffered text before the script is run; a file still open for
        // writing can also be refused execution.
        script.close();
        // The script is started directly through its first line, which needs the execute
        // permission that a newly written file lacks.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return file;
    }

    // A test's rows: one engine each.
    static void bothEngines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("chromium") << "chromium";
        QTest::newRow("qtwebengine") << "qtwebengine";
    }

    // Kills the run's browser itself, not the helpers it gave its flags; false when there is not
    // exactly one.
    static bool killBrowserOf(const QProcess &process) {
        // The flag also appears on the command lines of helper processes, so this list can hold
        // more than the browser.
        QList<qint64> browser =
            processesBelow(process.processId(), QStringLiteral("--remote-debugging-pipe"));
        // The browser is the run's direct child; helpers sit further down. For run 100 with
        // browser 110 and helper 120 below it, only 110 stays.
        browser.removeIf([&](qint64 pid) { return parentOf(QString::number(pid)) != process.processId(); });
        // SIGKILL leaves the browser no chance to close down in order. Success means the signal
        // was sent, not that the run has noticed, so callers then wait for its effect in the log.
        return browser.size() == 1 && ::kill(pid_t(browser.first()), SIGKILL) == 0;
    }

    // A tap through the endpoint; its answer.
    static AutomationClient::Reply tap(quint16 port, const QByteArray &body) {
        // The limit of 30000 lies above the timeoutMs of 20000 in the dialog taps, leaving time to
        // read the endpoint's own answer when a button does not appear.
        return AutomationClient::exchange(port, AutomationClient::request("POST", "/tap", port, body), 30000);
    }

    // Whether the run has written the line to standard error by now; `seen` gathers what it wrote.
    static bool logged(QProcess &process, QString &seen, const QString &line) {
        // Reading empties the process's buffer, so a test must pass the same string each time or
        // lose the lines an earlier call took.
        seen += QString::fromUtf8(process.readAllStandardError());
        // Whole lines are compared, so a half-written line does not match until the rest arrives.
        // A line once seen keeps matching, so this cannot tell a second occurrence from the first.
        return seen.split(QLatin1Char('\n')).contains(line);
    }

    // A copy of the fixture application whose page names the server where it says SERVER; empty when
    // it could not be made.
    QString appServedBy(const QString &name, const QString &page, const RawHttpServer &server) const {
        // The server's port is known only at run time, so the address is written into a copy and
        // the shared fixture stays as it is. The server must already be listening when this is
        // called.
        const QString app = path(name);
        QDirIterator files(TestApplication::fixtureAppDir(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // Cutting off the fixture folder's path keeps the slash before the rest:
            // /fixture/www/a.html becomes /www/a.html below the new folder.
            const QString target = app + file.mid(TestApplication::fixtureAppDir().size());
            // QFile::copy creates no folders, so the target's folder has to exist first.
            QDir().mkpath(QFileInfo(target).path());
            // The copy fails if the target exists, so each call needs a name not used before in
            // the scratch folder.
            if (!QFile::copy(file, target))
                return QString();
        }
        // Opening for writing empties the copied page; its text is then taken from the fixture's
        // original, with every SERVER replaced.
        QFile served(app + QStringLiteral("/www/") + page);
        if (!served.open(QIODevice::WriteOnly))
            return QString();
        served.write(readText(QDir(www()).filePath(page)).replace("SERVER", server.url("")).toUtf8());
        return app;
    }

    // The page the application shows, as the automation endpoint's status tells it.
    static QJsonObject shownPage(quint16 port) {
        // A reply without pages ends in an empty object rather than a fault, so its values read as
        // empty text or false and a polling test simply asks again.
        return AutomationClient::exchange(port, AutomationClient::request("GET", "/status", port), 30000)
            .json()
            .value("pages")
            .toArray()
            .first()
            .toObject();
    }

    // Returns without waiting for the run to come up; callers poll for its effects. The
    // environment is taken at this moment, so a variable set in the test process just before the
    // call reaches the child.
    void start(QProcess &process, const QStringList &arguments, const QString &browser = QString()) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An engine set in the developer's shell is taken out, so the arguments alone choose the
        // engine, or the default applies.
        environment.remove(QStringLiteral("LUMO_ENGINE"));
        // A null browser leaves LUMO_CHROMIUM as inherited. A path to a file that does not exist
        // is not null and is passed on, which the row for a missing browser needs.
        if (!browser.isNull())
            environment.insert(QStringLiteral("LUMO_CHROMIUM"), browser);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE), arguments);
    }

private slots:
    // The same page's computed styles on each engine: Chromium 156 as a phone's engine of today
    // computes them (100dvh is the screen below the status bar); QtWebEngine 6.4 (Chromium 102) drops
    // all four features and takes 100dvh as 0.
    void pagesOnEitherEngine_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("startPage");
        QTest::addColumn<QStringList>("lines");
        // The bridge is expected to answer with the page's file address on disk, which differs
        // from the https address under which Chromium shows the page.
        const QString uri =
            QUrl::fromLocalFile(QDir(www()).filePath(QStringLiteral("engine.html"))).toString();
        QTest::newRow("chromium: bridge, console, files")
            << "chromium"
            << "engine.html"
            << QStringList{
                   "[page] plain line",
                   R"([page] {"answer":42,"list":[1,"two"]})",
                   "[page warning js/console.js:3] careful now",
                   R"([page error js/console.js:4] broken {"code":7})",
                   "[page] cart has 3 items",
                   "[page error js/console.js:7] Uncaught ReferenceError: undefinedFunction is not defined",
                   "ERROR: The image of engine.html failed to load: no such file missing.png",
                   "[page] module says 42",
                   "[page] fetched engine data",
                   "[page] bridge answered " + uri,
                   "[page] burst answered 50",
                   "[page] frame while visible",
                   "ERROR: Request blocked - <allow> not set for url='https://refused.invalid/data.json'",
                   "[page] refused host not reached"};
        QTest::newRow("chromium: today's CSS")
            << "chromium"
            << "modern.html"
            << QStringList{R"([page] modern {"nesting":true,"range":true,"has":true,"container":true,)"
                           R"("dvh":647,"width":375,"coarse":true,"touchPoints":5})"};
        // Both engines are held to the same lines, down to the net::ERR_ABORTED text, so a
        // difference in how either reports a refused window fails its row.
        const QStringList windows{"ERROR: Internal navigation rejected - <allow> not set for "
                                  "url='https://refused.invalid/navigation.html'",
                                  "Failed to load https://refused.invalid/navigation.html: net::ERR_ABORTED",
                                  "[page] still on /windows.html",
                                  "ERROR: Internal navigation rejected - <allow> not set for "
                                  "url='https://refused.invalid/window.html'",
                                  "Failed to load https://refused.invalid/window.html: net::ERR_ABORTED",
                                  "[page] opened in the same view"};
        QTest::newRow("chromium: windows and the access list") << "chromium"
                                                               << "windows.html" << windows;
        QTest::newRow("qtwebengine: windows and the access list") << "qtwebengine"
                                                                  << "windows.html" << windows;
        QTest::newRow("qtwebengine: today's CSS dropped")
            << "qtwebengine"
            << "modern.html"
            << QStringList{R"([page] modern {"nesting":false,"range":false,"has":false,"container":false,)"
                           R"("dvh":0,"width":375,"coarse":true,"touchPoints":5})"};
    }
    void pagesOnEitherEngine() {
        QFETCH(QString, engine);
        QFETCH(QString, startPage);
        QFETCH(QStringList, lines);
        // The tag names the log so that rows of one engine, which share a home, do not find each
        // other's lines. "chromium: today's CSS" gives "chromium- today's CSS.log".
        const QString log = path(QStringLiteral("%1.log")
                                     .arg(QTest::currentDataTag())
                                     .replace(QLatin1Char(':'), QLatin1Char('-')));
        QProcess process;
        start(process, {"--engine", engine, "--app", TestApplication::fixtureAppDir(), "--home",
                        path(QStringLiteral("home-") + engine), "--start-page", startPage, "--headless",
                        "--log", log});
        // Reads the log afresh on each poll. Every expected line must be there in full, but their
        // order is not checked and other lines may stand between them.
        const auto allLogged = [&] {
            const QStringList logged = readText(log).split(QLatin1Char('\n'));
            for (const QString &line : lines)
                if (!logged.contains(line))
                    return false;
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(allLogged(), qPrintable(readText(log)), 60000);
        // Browsers ask for a site icon of their own accord; such a request must not show up in the
        // application's log. The check comes after the expected lines, when the page has done its
        // work.
        QVERIFY2(!readText(log).contains(QStringLiteral("favicon")), qPrintable(readText(log)));
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
        // terminate() sends SIGTERM, so an exit code of 0 shows that the run handled the signal
        // and closed down in order.
        QCOMPARE(process.exitCode(), 0);
    }

    // --remote-debugging serves the pages' DevTools on a port of lumo-debug's own (the browser opens
    // none), behind the automation token: refused without it, the application's pages listed with it.
    void remoteDebuggingAsksForTheToken() {
        // Listening without a port number makes the system pick a free one. The probe must be
        // closed again before the run can listen there itself.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        const QString log = path(QStringLiteral("inspector.log"));
        const QByteArray token = "a-token-of-this-test-0123456789";
        // The token travels in the environment, not in the arguments. start() copies the
        // environment for the child, so the variable can be removed right afterwards and later
        // tests do not inherit it.
        qputenv("LUMO_AUTOMATION_TOKEN", token);
        QProcess process;
        start(process, {"--engine", "chromium", "--app", TestApplication::fixtureAppDir(), "--home",
                        path(QStringLiteral("inspector-home")), "--start-page", "modern.html", "--headless",
                        "--remote-debugging", QString::number(port), "--log", log});
        qunsetenv("LUMO_AUTOMATION_TOKEN");
        QTRY_VERIFY_WITH_TIMEOUT(readText(log).contains(QStringLiteral("[page] modern ")), 60000);
        // The token may appear on standard error, where the last check of this test expects it,
        // but not in the log file.
        QVERIFY(!readText(log).contains(QString::fromLatin1(token)));
        QNetworkAccessManager network;
        const QUrl list(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port));
        QNetworkReply *refused = network.get(QNetworkRequest(list));
        // The polling macro runs the event loop, without which the network reply could not finish.
        QTRY_VERIFY_WITH_TIMEOUT(refused->isFinished(), 30000);
        QCOMPARE(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        QNetworkRequest withToken(list);
        withToken.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply *reply = network.get(withToken);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
        QStringList urls;
        // An answer that is no JSON array yields no addresses, so the check below fails with an
        // empty list as its message.
        for (const QJsonValue &target : QJsonDocument::fromJson(reply->readAll()).array())
            urls << target.toObject().value(QStringLiteral("url")).toString();
        QVERIFY2(urls.contains(QStringLiteral("https://app.lumo.invalid/modern.html")),
                 qPrintable(urls.join(' ')));
        delete refused;
        delete reply;
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        // Read after the process has ended, when everything it wrote to standard error is there.
        QVERIFY(process.readAllStandardError().contains(
            "Remote debugging: http://127.0.0.1:" + QByteArray::number(port) + "/ token " + token));
    }

    // The start page as the application shows it: drawn in the device screen below the status bar, on
    // either engine (a page at rest once loaded sends no frame of itself on Chromium).
    void theStartPageIsDrawn_data() { bothEngines(); }
    void theStartPageIsDrawn() {
        QFETCH(QString, engine);
        const QString picture = path(QStringLiteral("drawn-%1.png").arg(engine));
        QProcess process;
        // The run ends by itself through --quit-after, so this test sends no signal and the
        // picture is read once the process has finished.
        start(process, {"--engine", engine, "--app", TestApplication::fixtureAppDir(), "--home",
                        path(QStringLiteral("drawn-home-%1").arg(engine)), "--start-page", "blue.html",
                        "--headless", "--quit-after", "6", "--screenshot", picture});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QImage shot(picture);
        QVERIFY(!shot.isNull());
        // A point 5 pixels in from the bottom right corner lies far from the status bar at the
        // top, so its colour comes from the page area.
        const QRgb corner = shot.pixel(shot.width() - 5, shot.height() - 5);
        // The bounds allow for slight colour shifts while ruling out an undrawn screen: blue (0,
        // 0, 255) passes, white fails on red and green, and black fails on blue.
        QVERIFY2(qBlue(corner) > 200 && qRed(corner) < 60 && qGreen(corner) < 60,
                 qPrintable(QColor(corner).name()));
    }

    // alert, confirm and prompt come as the native alert view; the buttons pressed and the text typed
    // are what the page gets.
    void dialogsAsTheNativeAlert_data() { bothEngines(); }
    void dialogsAsTheNativeAlert() {
        QFETCH(QString, engine);
        QProcess process;
        const quint16 port =
            AutomationClient::launch(process, path(QStringLiteral("dialogs-home-%1").arg(engine)),
                                     {"--engine", engine, "--start-page", "dialogs.html"});
        // Port 0 stands for a launch that failed, and the steps below need the endpoint.
        QVERIFY(port);
        QString err;
        // Returns empty text for a successful tap and the endpoint's answer otherwise, so a
        // failing comparison prints the reason.
        const auto press = [&](const QByteArray &body) {
            const AutomationClient::Reply reply = tap(port, body);
            return reply.status == 200 ? QString() : QString::fromUtf8(reply.body);
        };
        const QByteArray ok = R"({"role":"button","name":"OK","timeoutMs":20000})";
        const QByteArray cancel = R"({"role":"button","name":"Cancel","timeoutMs":20000})";
        QCOMPARE(press(ok), QString());
        // The page's script stands still until its dialog is answered. Waiting for the line after
        // each press ties the button to that dialog before the next one is handled.
        QTRY_VERIFY2_WITH_TIMEOUT(logged(process, err, "[page] alert returned"), qPrintable(err), 20000);
        QCOMPARE(press(ok), QString());
        QTRY_VERIFY2_WITH_TIMEOUT(logged(process, err, "[page] confirm true"), qPrintable(err), 20000);
        QCOMPARE(press(cancel), QString());
        QTRY_VERIFY2_WITH_TIMEOUT(logged(process, err, "[page] confirm false"), qPrintable(err), 20000);
        // The typed text is added to what the field already holds: " li" after the prompt's
        // default "guest" makes "guest li".
        const AutomationClient::Reply typed = AutomationClient::exchange(
            port,
            AutomationClient::request("POST", "/type", port,
                                      R"({"name":"alertField","text":" li","timeoutMs":20000})"),
            30000);
        QVERIFY2(typed.status == 200, typed.body.constData());
        QCOMPARE(press(ok), QString());
        QTRY_VERIFY2_WITH_TIMEOUT(logged(process, err, R"([page] prompt "guest li")"), qPrintable(err),
                                  20000);
        QCOMPARE(press(cancel), QString());
        // Cancelling a prompt must give the page null, which differs from the empty text of a
        // prompt confirmed with nothing in it.
        QTRY_VERIFY2_WITH_TIMEOUT(logged(process, err, "[page] prompt null"), qPrintable(err), 20000);
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
    }

    // A window a page opens is shown in the page's own view under the access list, and the window the
    // engine made for it sends no request of its own: the server hears the allowed page once (the
    // view's load) and the refused one never.
    void windowsMakeNoRequestOfTheirOwn_data() { bothEngines(); }
    void windowsMakeNoRequestOfTheirOwn() {
        QFETCH(QString, engine);
        RawHttpServer server;
        QVERIFY(server.listen());
        // Every path gets the same page, the refused one too, so a wrongly sent request would be
        // answered normally and show up in the count of recorded requests.
        server.setResponder([](const RecordedRequest &) {
            return RawHttpServer::response(
                200,
                "<!DOCTYPE html><title>allowed</title><script>console.log('allowed page shown')</script>",
                {{"Content-Type", "text/html; charset=utf-8"}});
        });
        const QString serverPort = QString::number(QUrl(server.url()).port());
        const QString app =
            appServedBy(QStringLiteral("popups-app-%1").arg(engine), QStringLiteral("popups.html"), server);
        QVERIFY(!app.isEmpty());
        QProcess process;
        const quint16 port =
            AutomationClient::launch(process, path(QStringLiteral("popups-home-%1").arg(engine)),
                                     {"--engine", engine, "--app", app, "--start-page", "popups.html"});
        QVERIFY(port);
        QString err;
        // 187 is about the middle of the 375 wide page; the height alone chooses what is tapped,
        // 200 for the refused window and 450 for the allowed one.
        const auto tapAt = [&](int y) {
            return tap(port, R"({"x":187,"y":)" + QByteArray::number(y) + "}").status;
        };
        // Counts requests whose target is exactly this path; one with a query added would not be
        // counted.
        const auto heard = [&](const QByteArray &target) {
            return std::count_if(server.requests().begin(), server.requests().end(),
                                 [&](const RecordedRequest &request) { return request.target == target; });
        };
        // A tap sent while the page is still loading could land before there is anything to press,
        // so the title and the end of loading are awaited first.
        QTRY_VERIFY_WITH_TIMEOUT(shownPage(port).value("title").toString() == QLatin1String("popups") &&
                                     !shownPage(port).value("loading").toBool(),
                                 60000);
        QCOMPARE(tapAt(200), 200);
        // The refusal is awaited before the second tap, because the allowed window replaces the
        // page that holds both.
        QTRY_VERIFY2_WITH_TIMEOUT(logged(process, err,
                                         "ERROR: Internal navigation rejected - <allow> not set for "
                                         "url='http://localhost:" +
                                             serverPort + "/refused.html'"),
                                  qPrintable(err), 30000);
        QCOMPARE(tapAt(450), 200);
        QTRY_VERIFY2_WITH_TIMEOUT(logged(process, err, "[page] allowed page shown"), qPrintable(err), 30000);
        // Checked after the allowed page has shown, which gives a stray request for the refused
        // page time to arrive. A count of 2 for the allowed page would mean that the engine's own
        // window had loaded it as well as the view.
        QCOMPARE(heard("/refused.html"), 0);
        QCOMPARE(heard("/allowed.html"), 1);
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
    }

    // A title the page's script sets once it has loaded is the title the native side reads.
    void titleFollowsThePage_data() { bothEngines(); }
    void titleFollowsThePage() {
        QFETCH(QString, engine);
        QProcess process;
        const quint16 port =
            AutomationClient::launch(process, path(QStringLiteral("title-home-%1").arg(engine)),
                                     {"--engine", engine, "--start-page", "title.html"});
        QVERIFY(port);
        // The title is polled because it changes after loading: an early status may still carry
        // the one from the page's markup.
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(port).value("title").toString(), QStringLiteral("Set later"),
                                  30000);
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
    }

    // A cookie a plugin's response sets is sent by the page, one the page's script sets is sent by the
    // plugins, and one a plugin's response removes is gone from the page, as on the other engine.
    void cookiesSharedBothWays() {
        RawHttpServer server;
        QVERIFY(server.listen());
        server.setResponder([](const RecordedRequest &request) {
            // The query is cut off before comparing, so /after?1 is answered like /after.
            const QByteArray target = request.target.split('?').first();
            if (target == "/set")
                return RawHttpServer::response(200, "set", {{"Set-Cookie", "fromNative=1; Path=/"}});
            // A cookie is removed by setting it again, with the same name and path, and an expiry
            // date in the past.
            if (target == "/unset")
                return RawHttpServer::response(
                    200, "unset",
                    {{"Set-Cookie", "fromNative=; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}});
            // The body tells the caller whether its request carried the cookie that the page's
            // script had set, which makes the server the witness for this direction.
            if (target == "/after")
                return RawHttpServer::response(
                    200, request.header("Cookie").contains("fromPage=2") ? "seen" : "not yet");
            // This page comes from the server rather than the application's files, so the request
            // for it is one to which the browser itself attaches the server's cookies.
            if (target == "/www/served.html")
                return RawHttpServer::response(200,
                                               readText(QDir(www()).filePath("cookies-served.html")).toUtf8(),
                                               {{"Content-Type", "text/html; charset=utf-8"}});
            return RawHttpServer::response(404);
        });
        const QString app =
            appServedBy(QStringLiteral("cookies-app"), QStringLiteral("cookies.html"), server);
        QVERIFY(!app.isEmpty());
        const QString log = path(QStringLiteral("cookies.log"));
        QProcess process;
        start(process, {"--engine", "chromium", "--app", app, "--home", path(QStringLiteral("cookies-home")),
                        "--start-page", "cookies.html", "--headless", "--log", log});
        // The removal line is awaited and the line about the page's cookie is then expected to be
        // in the log already, without a wait of its own.
        QTRY_VERIFY2_WITH_TIMEOUT(
            readText(log).contains(QStringLiteral("[page] native removal reached the page")),
            qPrintable(readText(log)), 60000);
        QVERIFY(readText(log).contains(QStringLiteral("[page] native sent the page cookie")));
        const auto served =
            std::find_if(server.requests().begin(), server.requests().end(),
                         [](const RecordedRequest &request) { return request.target == "/www/served.html"; });
        // The iterator may be used below only if a request was found, so this check has to come
        // first.
        QVERIFY(served != server.requests().end());
        // The cookie came in a response to a plugin, so finding it in the page's own request
        // proves that it crossed over.
        QVERIFY2(served->header("Cookie").contains("fromNative=1"), served->header("Cookie").constData());
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
    }

    // A page's downloads save no file, in the user's Downloads folder or the application's home, and
    // leave the page as it was, on either engine, and on Chromium once it has been started again.
    void downloadsSaveNothing_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("chromium") << "chromium" << false;
        QTest::newRow("qtwebengine") << "qtwebengine" << false;
        QTest::newRow("chromium started again") << "chromium" << true;
    }
    void downloadsSaveNothing() {
        QFETCH(QString, engine);
        QFETCH(bool, restarted);
        // Each row gets folders and a log of its own, so a file saved in one row cannot be blamed
        // on another. "chromium started again" becomes "chromium-started-again".
        const QString run =
            QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString user = path(QStringLiteral("user-") + run);
        const QString home = path(QStringLiteral("downloads-home-") + run);
        const QString log = path(QStringLiteral("downloads-%1.log").arg(run));
        const QString asked = QStringLiteral("[page] downloads asked for on /downloads.html");
        QVERIFY(QDir().mkpath(user));
        QProcess process;
        // The environment is built here instead of by start() because HOME must change too, while
        // LUMO_ENGINE is taken out just as there.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LUMO_ENGINE"));
        // With HOME in the scratch folder, a download saved below the user's home would land where
        // the search at the end looks, and not in the real one.
        environment.insert(QStringLiteral("HOME"), user);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE),
                      {"--engine", engine, "--app", TestApplication::fixtureAppDir(), "--home", home,
                       "--start-page", "downloads.html", "--headless", "--log", log});
        QTRY_VERIFY2_WITH_TIMEOUT(readText(log).contains(asked), qPrintable(readText(log)), 60000);
        // The restarted browser has to be told again to save nothing. The line's second appearance
        // shows that the reopened page has asked for its downloads in the new browser.
        if (restarted) {
            QVERIFY(killBrowserOf(process));
            QTRY_VERIFY2_WITH_TIMEOUT(readText(log).count(asked) == 2, qPrintable(readText(log)), 60000);
        }
        // The run is ended before the folders are searched, so a file written late is still found.
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
        for (const QString &folder : {user, home}) {
            // The trailing * also catches a name with something added, such as saved.json.part for
            // a partial file, and the search covers subfolders.
            QDirIterator files(folder, {"saved.json*", "blob.txt*"}, QDir::Files,
                               QDirIterator::Subdirectories);
            QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
        }
    }

    // A browser lost after its start is started again and the page reopened at its address, with a
    // line that says so; the run goes on.
    void browserLostThenRestored() {
        const QString log = path(QStringLiteral("restored.log"));
        // Only the start of the line is used, as its appearance matters here and not the styles
        // reported after it.
        const QString line = QStringLiteral("[page] modern {");
        QProcess process;
        start(process, {"--engine", "chromium", "--app", TestApplication::fixtureAppDir(), "--home",
                        path(QStringLiteral("restored-home")), "--start-page", "modern.html", "--headless",
                        "--log", log});
        QTRY_VERIFY2_WITH_TIMEOUT(readText(log).contains(line), qPrintable(readText(log)), 60000);
        QVERIFY(killBrowserOf(process));
        // The page writes this line once per load, so a count of 2 means that the new browser has
        // run the page's script again.
        QTRY_VERIFY2_WITH_TIMEOUT(readText(log).count(line) == 2, qPrintable(readText(log)), 60000);
        QVERIFY2(readText(log).contains(QStringLiteral("ERROR: Chromium has gone: its pipe closed")),
                 qPrintable(readText(log)));
        QVERIFY(readText(log).contains(
            QStringLiteral("It is started again, and the pages reopened at their addresses.")));
        // The same lumo-debug process must have lived through the loss; a run that had ended would
        // fail here.
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
    }

    // A page whose renderer dies is told as on the other engine, and the run goes on.
    void rendererEnded() {
        const QString log = path(QStringLiteral("renderer.log"));
        QProcess process;
        start(process, {"--engine", "chromium", "--app", TestApplication::fixtureAppDir(), "--home",
                        path(QStringLiteral("renderer-home")), "--start-page", "modern.html", "--headless",
                        "--log", log});
        QTRY_VERIFY2_WITH_TIMEOUT(readText(log).contains(QStringLiteral("[page] modern {")),
                                  qPrintable(readText(log)), 60000);
        // Chromium may keep more than one renderer, and the command line does not tell which one
        // holds the page, so each one found is killed.
        const QList<qint64> renderers =
            processesBelow(process.processId(), QStringLiteral("--type=renderer"));
        QVERIFY(!renderers.isEmpty());
        for (const qint64 renderer : renderers)
            ::kill(pid_t(renderer), SIGKILL);
        // Unlike a lost browser, a lost renderer does not bring the page back by itself: the
        // message leaves the reload to the user.
        QTRY_VERIFY2_WITH_TIMEOUT(
            readText(log).contains(
                QStringLiteral("The renderer of page 'https://app.lumo.invalid/modern.html' ended (status 2, "
                               "exit code 0); reload the page to show it again.")),
            qPrintable(readText(log)), 60000);
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
    }

    // The expected status depends on how far the run gets: 2 when the arguments or the browser's
    // path cannot be used, 1 when a browser was started but did not answer as it should.
    void browserFaults_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("browser");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown engine")
            << QStringList{"--engine", "gecko"} << QString() << 2
            << "--engine (or LUMO_ENGINE) takes qtwebengine or chromium, not 'gecko'.";
        QTest::newRow("no browser") << QStringList{"--engine", "chromium"} << path(QStringLiteral("missing"))
                                    << 2 << "install the Debian package chromium";
        // The script's own exit code, 3, is not passed on; the run reports the closed pipe and
        // ends with 1.
        QTest::newRow("ends at once") << QStringList{"--engine", "chromium"}
                                      << fakeBrowser(QStringLiteral("ends"), QStringLiteral("exit 3")) << 1
                                      << "ERROR: Chromium did not start: its pipe closed.";
        // Chromium's pipe protocol has the browser write to descriptor 4 and end each message with
        // a zero byte, hence \000. The sleep keeps the pipe open, so the fault is the text itself
        // and not a closed pipe.
        QTest::newRow("answers garbage")
            << QStringList{"--engine", "chromium"}
            << fakeBrowser(QStringLiteral("garbage"),
                           QStringLiteral("printf 'no json\\000' >&4\nexec sleep 60"))
            << 1 << "ERROR: Chromium did not start: it answered no protocol message: no JSON";
        // This answer is proper JSON with id 1, so it counts as the reply to the first command,
        // which the expected message names as Browser.getVersion, and its error text "no" is
        // carried into that message.
        QTest::newRow("answers a fault")
            << QStringList{"--engine", "chromium"}
            << fakeBrowser(QStringLiteral("fault"),
                           QStringLiteral(
                               "printf '{\"id\":1,\"error\":{\"message\":\"no\"}}\\000' >&4\nexec sleep 60"))
            << 1 << "ERROR: Chromium did not start: Browser.getVersion failed: no.";
    }
    void browserFaults() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, browser);
        QFETCH(int, status);
        QFETCH(QString, message);
        QProcess process;
        start(process,
              arguments << "--app" << TestApplication::fixtureAppDir() << "--home"
                        << path(QStringLiteral("fault-home")) << "--headless",
              browser);
        // No signal is sent here: the run has to end by itself, and one that hangs on its browser
        // fails at this wait.
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Checked before the exit code, which has a meaning only when the process was not ended by
        // a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        // Only a part of the output has to match, so other lines on standard error do no harm, and
        // on failure the whole text is shown.
        QVERIFY2(err.contains(message), qPrintable(err));
    }
};

// The windows belong to the child processes, so this one needs no display connection; QImage and
// QColor work without a GUI application.
QTEST_GUILESS_MAIN(ChromiumEngineTest)
#include "tst_chromium_engine.moc"
