#include "app/AppDelegate.h"
#include "app/CommandLineOptions.h"
#include "core/Log.h"
#include "core/WebEngineEnvironment.h"
#include "platform/ApplicationFolders.h"
#include "platform/ApplicationInfo.h"
#include "platform/DeviceProfile.h"
#include "platform/DeviceScreen.h"
#include "platform/LocationServices.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

QStringList rawArguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The user's data folder, lumo/<bundle identifier> (the folder's name when Info.plist names none).
QString defaultHomeDir(const QString &appDir) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString name = ApplicationInfo::current().bundleIdentifier();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        name = QDir(appDir).dirName();
    return data + QStringLiteral("/lumo/") + name;
}

void quitAfter(double seconds, const QString &screenshotFile, DeviceScreen *screen) {
    QTimer::singleShot(int(seconds * 1000), qApp, [screenshotFile, screen] {
        if (!screenshotFile.isEmpty() && !screen->grab().save(screenshotFile, "PNG"))
            Log::print(QStringLiteral("Could not write the screenshot %@."), {screenshotFile});
        QCoreApplication::quit();
    });
}

} // namespace

int main(int argc, char **argv) {
    QString error;
    const CommandLineOptions options = CommandLineOptions::parse(rawArguments(argc, argv), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return error == CommandLineOptions::usage() ? 0 : 2;
    }
    WebEngineEnvironment::prepare({options.headless, options.remoteDebuggingPort});
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("lumo-debug"));

    if (!options.logFile.isEmpty() && !Log::setFile(options.logFile))
        Log::print(QStringLiteral("Could not open the log file %@."), {options.logFile});
    const QString appDir = options.appDir.isEmpty() ? QStringLiteral(LUMO_SAMPLE_APP_DIR) : options.appDir;
    ApplicationFolders::setAppDir(appDir);
    const QString homeDir = options.homeDir.isEmpty() ? defaultHomeDir(appDir) : options.homeDir;
    if (!ApplicationFolders::setHomeDir(homeDir))
        Log::print(QStringLiteral("Could not create the home directory %@."), {homeDir});
    if (options.locationSource)
        LocationServices::setSourceFactory(options.locationSource);
    const DeviceProfile profile = *DeviceProfile::named(options.device);
    DeviceProfile::setCurrent(profile);

    AppDelegate delegate(profile);
    if (!options.startPage.isEmpty())
        delegate.setStartPageOverride(options.startPage);
    delegate.didFinishLaunching();
    if (options.quitAfterSeconds > 0)
        quitAfter(options.quitAfterSeconds, options.screenshotFile, delegate.window());
    return app.exec();
}
