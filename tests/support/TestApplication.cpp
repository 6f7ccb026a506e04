/*
 * Sets up and ends the process around a test object. The main() macros call prepare() before the
 * application object exists and setUp() after it; run() then hooks up the QML warnings, runs the
 * tests and tears down.
 */
#include "TestApplication.h"

#include "core/WebEngineEnvironment.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/QuickEngine.h"

#include <QQmlEngine>
#include <QQmlError>
#include <QTemporaryDir>

void TestApplication::prepare() {
    WebEngineEnvironment::prepare({true, 0});
}

void TestApplication::setUp(const QString &appDir) {
    // Static, so the directory lasts until the process exits and a second setUp() would reuse it.
    static QTemporaryDir home;
    ApplicationFolders::setAppDir(appDir);
    ApplicationFolders::setHomeDir(home.path());
}

QString TestApplication::fixtureAppDir() {
    return fixturePath(QStringLiteral("app"));
}

QString TestApplication::fixturePath(const QString &relative) {
    return QStringLiteral(LUMO_FIXTURES_DIR) + QLatin1Char('/') + relative;
}

void TestApplication::failOnQmlWarnings() {
    QObject::connect(&QuickEngine::engine(), &QQmlEngine::warnings, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings) {
            const QByteArray text = "QML warning: " + warning.toString().toUtf8();
            if (QTest::currentTestFunction())
                QTest::qFail(text.constData(), __FILE__, __LINE__);
            else
                qCritical("%s (outside any test function)", text.constData());
        }
    });
}

void TestApplication::tearDown() {
    // Objects waiting for deleteLater() go while the QML engine still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QuickEngine::end();
}
