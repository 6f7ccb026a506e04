// lumo-debug with its modules missing or broken: a scan and a PDF preview fail clearly, each with a
// log line naming the module and the loader's reason, and the container goes on.
#include "../support/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeText(const QString &path, const QString &text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

} // namespace

class ModulesTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

    QString path(const QString &name) const { return scratch_.filePath(name); }

private slots:
    void initTestCase() {
        // lumo-debug alone in its folder, but for a PDF module that is no library at all.
        QVERIFY(QDir(scratch_.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QFile::copy(QStringLiteral(LUMO_DEBUG_EXECUTABLE), path(QStringLiteral("bin/lumo-debug"))));
        QVERIFY(writeText(path(QStringLiteral("bin/liblumo-pdf.so")), QString()));
        QVERIFY(QDir(scratch_.path()).mkpath(QStringLiteral("app/www")));
        QVERIFY(writeText(
            path(QStringLiteral("app/container.xml")),
            QStringLiteral("<container version=\"1\">\n  <start-page src=\"index.html\"/>\n"
                           "  <service name=\"Scanner\" class=\"ScannerPlugin\"/>\n"
                           "  <service name=\"ExtendApp\" class=\"CDVExtendApp\"/>\n</container>\n")));
        const QString pdf = QStringLiteral(LUMO_SOURCE_DIR "/app/sample/www/demo/files/sample.pdf");
        QVERIFY(writeText(
            path(QStringLiteral("app/www/index.html")),
            QStringLiteral("<!DOCTYPE html><html><body><script>\n"
                           "const report = what => message => console.log(what + ': ' + message);\n"
                           "lumo.exec('Scanner', 'scan', [], report('scanned'), report('scan failed'));\n"
                           "lumo.exec('ExtendApp', 'openFile', ['%1'], report('previewed'),\n"
                           "          report('preview failed'));\n"
                           "</script></body></html>\n")
                .arg(pdf)));
    }

    void missingModulesFailClearly_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        const QString bin = path(QStringLiteral("bin"));
        const QString notFound =
            QStringLiteral("it is in none of %1, %2").arg(bin, path(QStringLiteral("lib/lumo")));
        const QString pdfLine =
            QStringLiteral("The module liblumo-pdf.so cannot be loaded: %1/liblumo-pdf.so: file too short")
                .arg(bin);
        QTest::newRow("the system camera")
            << QStringList{}
            << QStringList{"scan failed: No camera is available.",
                           "The module liblumo-camera.so cannot be loaded: " + notFound, pdfLine,
                           "previewed"};
        QTest::newRow("pictures for the camera")
            << QStringList{"--camera", QStringLiteral(LUMO_SOURCE_DIR "/app/sample/camera/qr-code.png")}
            << QStringList{"scan failed: Codes cannot be read: the code reader is missing.",
                           "The module liblumo-codes.so cannot be loaded: " + notFound, pdfLine, "previewed"};
    }
    void missingModulesFailClearly() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        const QString log = path(QStringLiteral("%1.log").arg(QTest::currentDataTag()));
        QProcess lumo;
        lumo.start(path(QStringLiteral("bin/lumo-debug")),
                   QStringList{"--app", path(QStringLiteral("app")), "--home",
                               path(QStringLiteral("home-%1").arg(QTest::currentDataTag())), "--headless",
                               "--quit-after", "120", "--log", log}
                       << arguments);
        QVERIFY(lumo.waitForStarted());
        const auto holdsAll = [&] {
            const QString text = readText(log);
            return std::all_of(lines.begin(), lines.end(),
                               [&](const QString &line) { return text.contains(line); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(holdsAll() || lumo.state() == QProcess::NotRunning, 60000);
        QVERIFY2(holdsAll(), qPrintable(readText(log)));
        QCOMPARE(lumo.state(), QProcess::Running);
        lumo.terminate();
        QVERIFY(lumo.waitForFinished(30000));
        QCOMPARE(lumo.exitStatus(), QProcess::NormalExit);
    }
};

LUMO_TEST_MAIN(ModulesTest)
#include "tst_modules_e2e.moc"
