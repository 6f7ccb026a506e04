// The container's own rules: configuration, access list, start pages, setting texts, log
// formats, command line and the clean-up of tmp/.
#include "../support/TestApplication.h"
#include "app/CommandLineOptions.h"
#include "core/AccessList.h"
#include "core/ContainerConfiguration.h"
#include "core/ContainerViewController.h"
#include "core/Log.h"
#include "core/LumoViewController.h"
#include "platform/storage/ApplicationFolders.h"

#include <QTemporaryDir>

// Checks the container's rules that need no page: reading its XML file, deciding on addresses,
// resolving start pages, reading settings as booleans, formatting log lines, parsing the command
// line and emptying the tmp folder. Most are plain calls with a table of inputs and expected
// values, one data row per rule or edge case. The configuration tests write their own files to
// temporary folders, while the start page and tmp tests use the folders that ApplicationFolders
// names.
class ContainerTest : public QObject {
    Q_OBJECT

    static QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

private slots:
    void configurationIsRead() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "container.xml", R"(<?xml version="1.0"?>
<container version="1">
  <start-page src="pages/list.html"/>
  <setting name="HideStatusBar" value="yes"/>
  <service name="Page" class="CDVPage"/>
  <service name="BroadCast" class="NativeBroadCast" startup="true"/>
  <allow host="*.Example.test"/>
</container>)");
        const ContainerConfiguration config = ContainerConfiguration::read(path);
        QCOMPARE(config.startPage(), QStringLiteral("pages/list.html"));
        QCOMPARE(config.settings().value("HideStatusBar"), QStringLiteral("yes"));
        // The file says "Page"; both other spellings must find it, as service names ignore case
        // here as they do in commands.
        QCOMPARE(config.classForService("PAGE"), QStringLiteral("CDVPage"));
        QCOMPARE(config.classForService("page"), QStringLiteral("CDVPage"));
        // Lists the class and not the service name, and only for the service marked
        // startup="true".
        QCOMPARE(config.startupClasses(), QStringList{"NativeBroadCast"});
        // The pattern is stored in lower case, "*.Example.test" becoming "*.example.test", because
        // host names do not depend on case.
        QCOMPARE(config.allowedHosts(), QStringList{"*.example.test"});
    }

    void badConfigurationIsLoggedAndStillUsable_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("startPage");
        // Empty content stands for a file that is not there at all: the test then reads a path it
        // never wrote.
        QTest::newRow("missing") << QByteArray() << "could not be read"
                                 << "";
        // The text breaks off inside the setting element. What was read before that point is kept,
        // so the start page is still "a.html".
        QTest::newRow("malformed after a start page")
            << QByteArray("<container><start-page src=\"a.html\"/><setting name=") << "is malformed"
            << "a.html";
    }
    void badConfigurationIsLoggedAndStillUsable() {
        QFETCH(QByteArray, content);
        QFETCH(QString, logged);
        QFETCH(QString, startPage);
        QTemporaryDir dir;
        const QString path = content.isEmpty() ? dir.filePath("none.xml") : writeFile(dir, "c.xml", content);
        QStringList lines;
        // The sink holds a reference to the local list, so it is removed before the checks: a
        // failing check returns at once and would leave the sink pointing at a list that is gone.
        const int sink = Log::addSink([&](const Log::Entry &, const QString &line) { lines << line; });
        const ContainerConfiguration config = ContainerConfiguration::read(path);
        Log::removeSink(sink);
        QCOMPARE(config.startPage(), startPage);
        QVERIFY(lines.join('\n').contains(logged));
    }

    void accessList_data() {
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("decision");
        // The decisions are turned into int because the data column is one, which saves
        // registering the enum with Qt's meta types.
        const int load = int(AccessList::Decision::Load), refuse = int(AccessList::Decision::Refuse),
                  desktop = int(AccessList::Decision::HandToDesktop);
        // Local files load even with an empty list; a web address in the next row needs a pattern
        // that matches.
        QTest::newRow("local file, no hosts") << QStringList{} << "file:///a/b.html" << load;
        QTest::newRow("http, no hosts") << QStringList{} << "http://a.test/" << refuse;
        QTest::newRow("star allows all") << QStringList{"*"} << "https://any.where/x" << load;
        // The pattern is held against the host alone, so port 8080 makes no difference. The next
        // row shows that names are compared as text: localhost is not taken for 127.0.0.1.
        QTest::newRow("exact host") << QStringList{"127.0.0.1"} << "http://127.0.0.1:8080/" << load;
        QTest::newRow("other host") << QStringList{"127.0.0.1"} << "http://localhost:8080/" << refuse;
        // "*." covers the domain itself as well as any depth below it, such as a.b.example.test.
        QTest::newRow("domain itself") << QStringList{"*.example.test"} << "ftp://example.test/" << load;
        QTest::newRow("sub-domain") << QStringList{"*.example.test"} << "ftps://a.b.example.test/" << load;
        // The match must begin at a dot. Comparing only the ending "example.test" would let this
        // host in.
        QTest::newRow("look-alike") << QStringList{"*.example.test"} << "http://badexample.test/" << refuse;
        QTest::newRow("case") << QStringList{"*.example.test"} << "HTTP://WWW.EXAMPLE.TEST/" << load;
        // Even "*" does not make the page load a scheme such as tel:, which goes to the desktop
        // instead.
        QTest::newRow("other scheme") << QStringList{"*"} << "tel:123" << desktop;
    }
    void accessList() {
        QFETCH(QStringList, patterns);
        QFETCH(QString, url);
        QFETCH(int, decision);
        QCOMPARE(int(AccessList(patterns).decide(QUrl(url))), decision);
    }

    void startPageResolution_data() {
        QTest::addColumn<QString>("startPage");
        QTest::addColumn<QString>("location");
        QTest::newRow("absolute") << "http://x.test/a?b=1"
                                  << "http://x.test/a?b=1";
        // A file of www/ is a location of the application's own origin, www/ its root.
        QTest::newRow("file") << "index.html"
                              << "lumo://app/index.html";
        QTest::newRow("sub-folder") << "pages/list.html"
                                    << "lumo://app/pages/list.html";
        // A bare name is looked up as a file name, question mark included, and no such file
        // exists. A fragment is split off first, as the next row shows.
        QTest::newRow("query is part of the name") << "index.html?a=1"
                                                   << "";
        QTest::newRow("fragment kept") << "index.html#/b"
                                       << "lumo://app/index.html#/b";
        // A full address is parsed as one, so here the query is a query and is kept.
        QTest::newRow("query and fragment of an app address kept") << "lumo://app/index.html?a=1#/b"
                                                                   << "lumo://app/index.html?a=1#/b";
        // Nothing in www/ has to be called users/7: such a path is left to the page's own routing.
        // none.js in the next row reads as a file name and fails because the file is missing.
        QTest::newRow("route of the app") << "lumo://app/users/7"
                                          << "lumo://app/users/7";
        QTest::newRow("app address naming no file") << "lumo://app/none.js"
                                                    << "";
        // A file address that points into www/ is turned into the application's own origin, so the
        // page has one origin however it was named.
        QTest::newRow("file location inside www")
            << QUrl::fromLocalFile(ApplicationFolders::wwwDir() + "/index.html").toString() + "#/b"
            << "lumo://app/index.html#/b";
        QTest::newRow("missing") << "none.html"
                                 << "";
    }
    void startPageResolution() {
        QFETCH(QString, startPage);
        QFETCH(QString, location);
        const auto url = ContainerViewController::resolveStartPage(startPage);
        // An empty expected location means that the start page must not resolve at all.
        QCOMPARE(url.has_value(), !location.isEmpty());
        // The guard keeps the rows without a result from reading an empty optional.
        if (url)
            QVERIFY2(url->toString().endsWith(location), qPrintable(url->toString()));
    }

    void settingTextsReadAsTrue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        // Leading blanks, a sign and zeros are passed over, and the next character decides: T, Y
        // or a digit from 1 to 9 reads as true. In "  +007" that is the 7, in "-3" the 3.
        for (const char *t : {"true", "T", "yes", "Y", "1", "9", "  +007", "-3"})
            QTest::newRow(t) << t << true;
        // In "000" and "+" nothing is left to decide after the skipping, so they read as false.
        // The row names are wrapped in quotes because some of these texts are empty or blank.
        for (const char *f : {"false", "no", "0", "000", "", "  ", "+", "x"})
            QTest::newRow(qPrintable(QString("not '%1'").arg(f))) << f << false;
    }
    void settingTextsReadAsTrue() {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QCOMPARE(LumoViewController::settingReadsTrue(text), reads);
    }

    void logFormats_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("text");
        QTest::newRow("texts") << "回调ID:%@, 回调数据:%@" << QVariantList{"A1", "x"}
                               << "回调ID:A1, 回调数据:x";
        // An invalid QVariant and a value missing from the list both print as "(null)", so a log
        // call with too few values still gives a line.
        QTest::newRow("absent value") << "a %@ b" << QVariantList{QVariant()} << "a (null) b";
        QTest::newRow("missing value") << "a %@" << QVariantList{} << "a (null)";
        // %% prints one percent sign and uses up no value, so three values are enough for the four
        // markers. %f writes six decimals: 1.5 becomes 1.500000.
        QTest::newRow("integers and number") << "%d %ld %f %%" << QVariantList{3, 4, 1.5} << "3 4 1.500000 %";
    }
    void logFormats() {
        QFETCH(QString, pattern);
        QFETCH(QVariantList, values);
        QFETCH(QString, text);
        QCOMPARE(Log::format(pattern, values), text);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("valid");
        // The checks in commandLine() expect exactly these values of every valid row, so another
        // valid row must repeat them or the checks must change.
        QTest::newRow("all options") << QStringList{"--app",        "a",
                                                    "--home",       "h",
                                                    "--start-page", "p.html",
                                                    "--device",     "tablet",
                                                    "--headless",   "--quit-after",
                                                    "2.5",          "--screenshot",
                                                    "s.png",        "--log",
                                                    "l.txt",        "--remote-debugging",
                                                    "9222",         "--debug-menu"}
                                     << true;
        QTest::newRow("bad device") << QStringList{"--device", "watch"} << false;
        QTest::newRow("bad seconds") << QStringList{"--quit-after", "soon"} << false;
        // Port numbers end at 65535, so 70000 is refused although it is a proper number.
        QTest::newRow("bad port") << QStringList{"--remote-debugging", "70000"} << false;
        QTest::newRow("stray argument") << QStringList{"extra"} << false;
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, valid);
        QString error;
        // The program's name goes first, as in the argument list of a real process, so that the
        // options start at the second place.
        const CommandLineOptions options =
            CommandLineOptions::parse(QStringList{"lumo-debug"} + arguments, &error);
        // The error text is the only sign of failure the test looks at: empty means the line was
        // accepted.
        QCOMPARE(error.isEmpty(), valid);
        if (valid) {
            QCOMPARE(options.device, QStringLiteral("tablet"));
            QCOMPARE(options.quitAfterSeconds, 2.5);
            QCOMPARE(options.remoteDebuggingPort, 9222);
            QVERIFY(options.headless);
            QVERIFY(options.debugMenu);
        }
    }

    void terminationEmptiesTmp() {
        const QString tmp = ApplicationFolders::tmpDir();
        // Sets up the two cases a simple clean-up would miss: a file two folders down and one
        // whose name starts with a dot.
        QDir(tmp).mkpath("sub/deeper");
        // Opening for writing creates the file, and the temporary QFile closes it again at the end
        // of the statement.
        QFile(tmp + "/sub/deeper/f.txt").open(QIODevice::WriteOnly);
        QFile(tmp + "/.hidden").open(QIODevice::WriteOnly);
        ContainerViewController::cleanTemporaryDirectory();
        // Only the content may go; the folder itself has to remain for later use.
        QVERIFY(QDir(tmp).exists());
        // Hidden must be asked for, or a leftover .hidden would not count and the folder would
        // pass as empty.
        QVERIFY(QDir(tmp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
};

LUMO_TEST_MAIN(ContainerTest)
#include "tst_container.moc"
