#include "app/AppDelegate.h"
#include "app/ApplicationTemplate.h"
#include "app/CommandLineOptions.h"
#include "app/DebugLumoCoreViewController.h"
#include "app/QuitSignals.h"
#include "app/WwwWatcher.h"
#include "app/automation/AutomationAccess.h"
#include "app/automation/AutomationServer.h"
#include "core/CommandTrace.h"
#include "core/Log.h"
#include "core/LumoViewController.h"
#include "core/WebEngineEnvironment.h"
#include "core/WebView.h"
#include "platform/camera/CameraSource.h"
#include "platform/device/DeviceProfile.h"
#include "platform/device/LocationServices.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/ApplicationInfo.h"
#include "platform/views/DeviceScreen.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>

namespace {

// Start page not found at the end of a timed run: CI sees a failure.
constexpr int startPageMissingStatus = 1;
constexpr int usageErrorStatus = 2;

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

// For screenshots of the menu: opens it once, when the first page has loaded.
void openDebugMenuWhenLoaded(const AppDelegate &delegate) {
    auto *controller = qobject_cast<DebugLumoCoreViewController *>(delegate.pageController());
    WebView *firstPage =
        controller && controller->getCurrentVC() ? controller->getCurrentVC()->webView() : nullptr;
    if (!firstPage)
        return;
    QObject::connect(
        firstPage, &WebView::loadFinished, controller, [controller] { controller->openDebugMenu(); },
        Qt::SingleShotConnection);
}

int usageError(const QString &error) {
    std::fprintf(stderr, "lumo-debug: %s\n", qPrintable(error));
    return usageErrorStatus;
}

int printed(const QString &text) {
    std::fprintf(stdout, "%s\n", qPrintable(text));
    return 0;
}

int initApplication(const QString &dir) {
    const QString error = ApplicationTemplate::create(dir);
    if (!error.isEmpty())
        return usageError(error);
    return printed(
        QStringLiteral("Made the application folder %1; run it with: lumo-debug --app %1").arg(dir));
}

void startLog(const CommandLineOptions &options, const QString &appDir, const QString &homeDir) {
    if (!options.logFile.isEmpty() && !Log::setFile(options.logFile))
        Log::print(QStringLiteral("Could not open the log file %@."), {options.logFile});
    Log::print(QStringLiteral("--- %@ started %@, application %@, home %@; %@ ---"),
               {CommandLineOptions::version(), QDateTime::currentDateTime().toString(Qt::ISODate),
                QDir(appDir).absolutePath(), QDir(homeDir).absolutePath(), options.inForce()});
}

// For the inspector behind the automation endpoint; 0 when none is free.
int freeLocalPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The endpoint's address and token go to standard error only, never to the log file.
std::unique_ptr<AutomationServer> startAutomation(AppDelegate &delegate, const CommandLineOptions &options,
                                                  int inspectorPort, const QString &token, QString *error) {
    const std::optional<int> devtools = inspectorPort > 0 ? std::optional<int>(inspectorPort) : std::nullopt;
    auto server = std::make_unique<AutomationServer>(&delegate, devtools);
    if (!server->start(quint16(*options.automationPort), token, error))
        return nullptr;
    std::fprintf(stderr, "Automation: http://127.0.0.1:%d/ token %s\n", server->port(), qPrintable(token));
    std::fflush(stderr);
    return server;
}

} // namespace

int main(int argc, char **argv) {
    QString error;
    const CommandLineOptions options = CommandLineOptions::parse(rawArguments(argc, argv), &error);
    if (!error.isEmpty())
        return usageError(error);
    switch (options.mode) {
    case CommandLineOptions::Mode::Help:
        return printed(CommandLineOptions::usage());
    case CommandLineOptions::Mode::Version:
        return printed(CommandLineOptions::version());
    case CommandLineOptions::Mode::Init:
        return initApplication(options.initDir);
    case CommandLineOptions::Mode::Run:
        break;
    }
    const QString appDir = options.appDir.isEmpty() ? ApplicationFolders::sampleAppDir() : options.appDir;
    error = options.checkEnvironment(appDir);
    if (!error.isEmpty())
        return usageError(error);
    std::optional<QString> automationToken;
    if (options.automationPort) {
        automationToken = AutomationAccess::chooseToken(&error);
        if (!automationToken)
            return usageError(error);
    }

    const int inspectorPort = options.automationPort && options.remoteDebuggingPort == 0
                                  ? freeLocalPort()
                                  : options.remoteDebuggingPort;
    WebEngineEnvironment::prepare({options.headless, inspectorPort, options.verbose});
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("lumo-debug"));
    // The inspector names the browser by these two (/json/version).
    QGuiApplication::setApplicationVersion(QStringLiteral(LUMO_VERSION));

    ApplicationFolders::setAppDir(appDir);
    const QString homeDir = options.homeDir.isEmpty() ? defaultHomeDir(appDir) : options.homeDir;
    startLog(options, appDir, homeDir);
    if (!ApplicationFolders::setHomeDir(homeDir))
        Log::print(QStringLiteral("Could not create the home directory %@."), {homeDir});
    // Checked while parsing; only a picture removed since then can fail here.
    if (!options.cameraPictures.isEmpty() &&
        !CameraSource::shared().usePictures(options.cameraPictures, &error))
        Log::write(error);
    if (!options.traceFile.isEmpty() && !CommandTrace::start(options.traceFile))
        return usageError(QStringLiteral("--trace: %1 cannot be written.").arg(options.traceFile));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { CommandTrace::stop(); });
    QuitSignals quitSignals;
    if (options.locationSource)
        LocationServices::setSourceFactory(options.locationSource);
    const DeviceProfile profile = *DeviceProfile::named(options.device);
    DeviceProfile::setCurrent(profile);

    AppDelegate delegate(profile);
    if (!options.startPage.isEmpty())
        delegate.setStartPageOverride(options.startPage);
    delegate.didFinishLaunching();
    if (options.debugMenu)
        openDebugMenuWhenLoaded(delegate);
    std::unique_ptr<WwwWatcher> watcher;
    if (options.watch) {
        watcher = std::make_unique<WwwWatcher>(ApplicationFolders::wwwDir());
        QObject::connect(watcher.get(), &WwwWatcher::changed, &delegate,
                         &AppDelegate::reloadTopPageAfterChange);
    }
    std::unique_ptr<AutomationServer> automation;
    if (automationToken) {
        automation = startAutomation(delegate, options, inspectorPort, *automationToken, &error);
        if (!automation)
            return usageError(error);
    }
    if (options.quitAfterSeconds > 0)
        quitAfter(options.quitAfterSeconds, options.screenshotFile, delegate.window());
    const int status = app.exec();
    if (status == 0 && options.quitAfterSeconds > 0 && !delegate.startPageFound())
        return startPageMissingStatus;
    return status;
}
