#include "TestApplication.h"

#include "core/WebEngineEnvironment.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/QuickEngine.h"

#include <QTemporaryDir>

void TestApplication::prepare() {
    WebEngineEnvironment::prepare({true, 0});
}

void TestApplication::setUp(const QString &appDir) {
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

void TestApplication::tearDown() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QuickEngine::end();
}
