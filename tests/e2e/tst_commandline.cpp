// lumo-debug as a user runs it: usage errors and their exit status, --help and --version, and an
// application made by --init that then runs.
#include "../support/TestApplication.h"
#include "app/CommandLineOptions.h"

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run lumoDebug(const QStringList &arguments, int timeoutMs = 60000) {
    QProcess process;
    process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE), arguments);
    process.waitForFinished(timeoutMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;
    QTcpServer busyPort_;

    QString path(const QString &name) const { return scratch_.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(busyPort_.listen(QHostAddress::LocalHost));
        QDir(scratch_.path()).mkpath(QStringLiteral("no-www"));
        QDir(scratch_.path()).mkpath(QStringLiteral("a-folder"));
        QFile file(path(QStringLiteral("a-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString app = TestApplication::fixtureAppDir();
        QTest::newRow("unknown option") << QStringList{"--colour"} << "lumo-debug --help";
        QTest::newRow("stray argument") << QStringList{"index.html"} << "lumo-debug --help";
        QTest::newRow("bad device") << QStringList{"--device", "watch"} << "--device";
        QTest::newRow("missing app folder") << QStringList{"--app", path("typo")} << "does not exist";
        QTest::newRow("app folder without www") << QStringList{"--app", path("no-www")} << "no www/";
        QTest::newRow("home is a file") << QStringList{"--app", app, "--home", path("a-file")} << "is a file";
        QTest::newRow("home cannot be made")
            << QStringList{"--app", app, "--home", path("a-file/home")} << "cannot be created";
        QTest::newRow("log in a missing folder")
            << QStringList{"--app", app, "--log", path("missing/log.txt")} << "--log";
        QTest::newRow("screenshot is a folder")
            << QStringList{"--app", app, "--screenshot", path("a-folder")} << "--screenshot";
        QTest::newRow("trace in a missing folder")
            << QStringList{"--app", app, "--trace", path("missing/trace.json")} << "--trace";
        QTest::newRow("port in use") << QStringList{"--app", app, "--remote-debugging",
                                                    QString::number(busyPort_.serverPort())}
                                     << "already in use";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const QString home = path(QStringLiteral("home-%1").arg(QTest::currentDataTag()));
        if (!arguments.contains(QStringLiteral("--home")))
            arguments << QStringLiteral("--home") << home;
        const Run run = lumoDebug(arguments << QStringLiteral("--headless"));
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY2(run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err)); // the message alone
        QVERIFY(!QFileInfo::exists(home));
    }

    void helpAndVersion() {
        const Run help = lumoDebug({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.startsWith(QStringLiteral("Usage: lumo-debug [--app DIR]")));
        for (const char *option : {"--watch", "--trace FILE", "--verbose", "--init DIR", "--version",
                                   "--location LAT,LON|FILE|off", "--camera FILE|DIR"})
            QVERIFY2(help.out.contains(QLatin1String(option)), option);
        const Run version = lumoDebug({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out.trimmed(), CommandLineOptions::version());
        QVERIFY(version.out.startsWith(QStringLiteral("lumo-debug ")));
    }

    void deviceInAnyLetterCase() {
        QString error;
        const auto options = CommandLineOptions::parse(
            {QStringLiteral("lumo-debug"), QStringLiteral("--device"), QStringLiteral("Tablet")}, &error);
        QCOMPARE(error, QString());
        QCOMPARE(options.device, QStringLiteral("tablet"));
    }

    void initThenRun() {
        const QString app = path(QStringLiteral("Hello Lumo"));
        const Run init = lumoDebug({QStringLiteral("--init"), app});
        QCOMPARE(init.status, 0);
        const Run again = lumoDebug({QStringLiteral("--init"), app});
        QCOMPARE(again.status, 2);
        QVERIFY(again.err.contains(QStringLiteral("not empty")));

        const QString log = path(QStringLiteral("hello.log"));
        const QString screenshot = path(QStringLiteral("hello.png"));
        const QStringList arguments{
            "--app", app,     "--home", path("hello-home"), "--headless", "--quit-after",
            "6",     "--log", log,      "--screenshot",     screenshot};
        const Run first = lumoDebug(arguments);
        QCOMPARE(first.status, 0);
        QVERIFY(lumoDebug(arguments).status == 0);
        const QStringList lines = readText(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line at each start names the application; the page's answer came through the bridge.
        QCOMPARE(lines.filter(QStringLiteral(" started ")).size(), 2);
        QVERIFY(lines.first().contains(QDir(app).absolutePath()));
        QVERIFY2(lines.filter(QStringLiteral("Page.getCurrentUri: file://")).size() == 2,
                 qPrintable(lines.join('\n')));
        QVERIFY(!QImage(screenshot).isNull());
        // The toolkit's start-up dump stays out of the terminal without --verbose.
        QVERIFY2(!first.err.contains(QStringLiteral("qt.webenginecontext")), qPrintable(first.err));
    }

    void missingStartPageFailsATimedRun() {
        QDir(scratch_.path()).mkpath(QStringLiteral("empty-app/www"));
        const Run run = lumoDebug(
            {"--app", path("empty-app"), "--home", path("empty-home"), "--headless", "--quit-after", "2"});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(QStringLiteral("was not found")));
    }
};

LUMO_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
