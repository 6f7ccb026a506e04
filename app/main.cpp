/*
 * Runs the program from the command line to the exit status. Options are parsed first, and a mode
 * that only prints or makes a folder returns before any browser or window exists. A normal run
 * then picks ports and token, starts Chromium early when that engine is chosen, makes the
 * QGuiApplication, opens the log, and builds the delegate that shows the pages. Recorders, watcher
 * and servers are attached around that delegate, and their unique_ptrs live in main() so that they
 * last through the event loop. A failure on the way returns a status instead of entering the loop.
 */
#include "app/AppDelegate.h"
#include "app/ApplicationTemplate.h"
#include "app/CommandLineHelp.h"
#include "app/CommandLineOptions.h"
#include "app/DebugLumoCoreViewController.h"
#include "app/HarRecorder.h"
#include "app/HelperProcesses.h"
#include "app/ParentPipe.h"
#include "app/QuitSignals.h"
#include "app/WwwWatcher.h"
#include "app/automation/AutomationAccess.h"
#include "app/automation/AutomationServer.h"
#include "app/automation/DevToolsServer.h"
#include "app/automation/InspectorDoor.h"
#include "app/recorder/LocatorFinder.h"
#include "app/recorder/PickMode.h"
#include "app/recorder/Recorder.h"
#include "app/recorder/WindowRecorder.h"
#include "core/ChromiumOutput.h"
#include "core/CommandTrace.h"
#include "core/Log.h"
#include "core/LumoViewController.h"
#include "core/WebEngineEnvironment.h"
#include "core/WebView.h"
#include "platform/camera/CameraSource.h"
#include "platform/chromium/ChromiumBrowser.h"
#include "platform/device/DeviceProfile.h"
#include "platform/device/LocationServices.h"
#include "platform/http/HttpTraffic.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/ApplicationInfo.h"
#include "platform/views/DeviceScreen.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>

namespace {

// Start page not found at the end of a timed run: CI sees a failure.
constexpr int startPageMissingStatus = 1;
// The Chromium engine's browser did not start or has gone.
constexpr int browserFailedStatus = 1;
// Also returned for failures found after parsing, such as a trace file that cannot be written or a
// server that does not start.
constexpr int usageErrorStatus = 2;

// Read from argv because the options are needed before the QGuiApplication exists, so
// QCoreApplication::arguments() cannot serve yet. The program's own name stays in front as the
// first entry.
QStringList rawArguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The user's data folder, lumo/<bundle identifier> (the folder's name when Info.plist names none).
QString defaultHomeDir(const QString &appDir) {
    // The generic location carries no application name, so the result does not depend on
    // setApplicationName(), which main() calls only later.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString name = ApplicationInfo::current().bundleIdentifier();
    // The identifier becomes one folder name, so one that would reach into another folder or be
    // hidden is not used: "a/b" and "../x" both fall back to the application folder's name, for
    // instance "demo" for /home/u/demo.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        name = QDir(appDir).dirName();
    return data + QStringLiteral("/lumo/") + name;
}

// The time counts from this call and is cut to whole milliseconds, so 2.5 seconds wait 2500. The
// screen is held as a plain pointer and must still exist when the timer fires; main() keeps the
// delegate that supplies it until after the event loop.
void quitAfter(double seconds, const QString &screenshotFile, DeviceScreen *screen) {
    QTimer::singleShot(int(seconds * 1000), qApp, [screenshotFile, screen] {
        // The picture is taken before quit(), while the window still shows the page. A failed save
        // is logged and leaves the exit status as it is.
        if (!screenshotFile.isEmpty() && !screen->grab().save(screenshotFile, "PNG"))
            Log::print(QStringLiteral("Could not write the screenshot %@."), {screenshotFile});
        QCoreApplication::quit();
    });
}

// For screenshots of the menu: opens it once, when the first page has loaded.
void openDebugMenuWhenLoaded(const AppDelegate &delegate) {
    // The cast gives null when the page controller is not the debug one, and then nothing is
    // connected and no menu opens.
    auto *controller = qobject_cast<DebugLumoCoreViewController *>(delegate.pageController());
    WebView *firstPage =
        controller && controller->getCurrentVC() ? controller->getCurrentVC()->webView() : nullptr;
    if (!firstPage)
        return;
    // Single shot, because loadFinished comes again with later loads and would reopen the menu.
    // With the controller as context, the connection also ends if the controller is destroyed
    // first.
    QObject::connect(
        firstPage, &WebView::loadFinished, controller, [controller] { controller->openDebugMenu(); },
        Qt::SingleShotConnection);
}

int usageError(const QString &error) {
    // Goes to the terminal rather than through Log::print, since many callers come before
    // startLog() has set the log file.
    Log::writeToTerminal("lumo-debug: " + error.toLocal8Bit() + '\n');
    return usageErrorStatus;
}

// Returns the success status so that a mode which only prints can end main() in one statement, as
// usageError() does for failures.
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
    // The file is set before anything is printed, so that the heading below lands in it; a file
    // that cannot be opened is reported and the run goes on.
    if (!options.logFile.isEmpty() && !Log::setFile(options.logFile))
        Log::print(QStringLiteral("Could not open the log file %@."), {options.logFile});
    Log::print(QStringLiteral("--- %@ started %@, application %@, home %@; %@ ---"),
               {CommandLineHelp::version(), QDateTime::currentDateTime().toString(Qt::ISODate),
                QDir(appDir).absolutePath(), QDir(homeDir).absolutePath(), options.inForce()});
}

// On the Chromium engine, the browser spawned at the start of main() is taken over once the application
// object exists; a browser that could not be spawned or fails ends the run.
bool adoptBrowser(const std::optional<ChromiumBrowser::Spawned> &spawned, const QString &spawnError) {
    if (!spawned) {
        Log::print(QStringLiteral("ERROR: Chromium did not start: %@."), {spawnError});
        return false;
    }
    ChromiumBrowser *browser = ChromiumBrowser::adopt(*spawned);
    new ChromiumOutput(browser->outputFile(), browser);
    QObject::connect(browser, &ChromiumBrowser::started, browser, [](const QString &version) {
        Log::print(QStringLiteral("Pages run in %@ over its DevTools pipe."), {version});
    });
    // Losing the browser keeps the run going, whereas the failed signal below ends it.
    QObject::connect(browser, &ChromiumBrowser::lost, browser, [](const QString &reason) {
        Log::print(
            QStringLiteral("ERROR: Chromium has gone: %@. It is started again, and the pages reopened at "
                           "their addresses."),
            {reason});
    });
    QObject::connect(browser, &ChromiumBrowser::failed, browser, [browser](const QString &reason) {
        // The same signal covers a browser that never came up and one that went away later;
        // isStarted() only picks the wording. The exit code makes exec() return nonzero, which
        // main() passes on unchanged.
        Log::print(browser->isStarted() ? QStringLiteral("ERROR: Chromium has gone: %@.")
                                        : QStringLiteral("ERROR: Chromium did not start: %@."),
                   {reason});
        QCoreApplication::exit(browserFailedStatus);
    });
    return true;
}

// For the inspector behind the automation endpoint; 0 when none is free.
int freeLocalPort() {
    QTcpServer probe;
    // Port 0 lets the system pick a free one. The probe is closed on return, which releases the
    // number for the engine to open.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The endpoint's address and token go to standard error only, never to the log file.
std::unique_ptr<AutomationServer> startAutomation(AppDelegate &delegate, const CommandLineOptions &options,
                                                  int inspectorPort, const QString &token, QString *error) {
    // Port 0 means there is no inspector to relay to, as on the Chromium engine without
    // --remote-debugging or when no free port was found; the server is then told so with nullopt
    // instead of a port.
    const std::optional<int> devtools = inspectorPort > 0 ? std::optional<int>(inspectorPort) : std::nullopt;
    auto server = std::make_unique<AutomationServer>(&delegate, devtools);
    if (!server->start(quint16(*options.automationPort), token, error))
        return nullptr;
    Log::writeToTerminal(QStringLiteral("Automation: http://127.0.0.1:%1/ token %2\n")
                             .arg(server->port())
                             .arg(token)
                             .toLocal8Bit());
    return server;
}

// The pages' DevTools on a port of lumo-debug's own; its token, like the endpoint's, to standard error only.
std::unique_ptr<DevToolsServer> startDevTools(ChromiumBrowser &browser, int port, const QString &token,
                                              QString *error) {
    // The server works through the browser's client, so the browser has to outlive it.
    auto server = std::make_unique<DevToolsServer>(browser.client());
    if (!server->start(quint16(port), token, error))
        return nullptr;
    Log::print(
        QStringLiteral("--remote-debugging: the pages' DevTools on 127.0.0.1:%d ask for the automation "
                       "token (Authorization: Bearer), as the automation endpoint does."),
        {port});
    Log::writeToTerminal(QStringLiteral("Remote debugging: http://127.0.0.1:%1/ token %2\n")
                             .arg(port)
                             .arg(token)
                             .toLocal8Bit());
    return server;
}

// Written when the run ends, by a quit, the time limit or SIGINT/SIGTERM alike.
std::unique_ptr<HarRecorder> recordHar(QGuiApplication &app, const QString &path) {
    if (path.isEmpty())
        return nullptr;
    auto recorder = std::make_unique<HarRecorder>();
    // The recorder is the connection's context, so the handler goes with it and cannot run on a
    // deleted object. The caller must therefore hold the returned pointer until the application
    // quits, or no file is written.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, recorder.get(), [recorder = recorder.get(), path] {
        if (const auto failure = recorder->write(path))
            Log::print(QStringLiteral("Could not write the HAR file %@: %@."), {path, *failure});
    });
    return recorder;
}

// The launch as the user gave it, so that the recorded test starts the same way.
LaunchSettings launchSettings(const CommandLineOptions &options) {
    // The replay may start from another working directory, so relative paths are resolved now. An
    // empty path stays empty, which is how LaunchSettings marks a value that was not given.
    const auto absolute = [](const QString &path) {
        return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    };
    // The location may be a file or some other text. With /home/u as working directory, an
    // existing walk.txt becomes /home/u/walk.txt, while text that names no existing file is kept
    // as typed.
    const bool locationIsFile = QFileInfo(options.location).isFile();
    // Filled by position, so this order must follow the members of LaunchSettings; most are
    // QStrings, and a swapped pair would still compile.
    return {absolute(options.appDir),
            options.device,
            options.startPage,
            locationIsFile ? absolute(options.location) : options.location,
            absolute(options.cameraPictures),
            options.engine == CommandLineOptions::Engine::Chromium ? QStringLiteral("chromium") : QString()};
}

} // namespace

int main(int argc, char **argv) {
    QString error;
    const CommandLineOptions options = CommandLineOptions::parse(rawArguments(argc, argv), &error);
    if (!error.isEmpty())
        return usageError(error);
    switch (options.mode) {
    case CommandLineOptions::Mode::Help:
        return printed(CommandLineHelp::usage());
    case CommandLineOptions::Mode::Version:
        return printed(CommandLineHelp::version() + QLatin1Char('\n') + CommandLineHelp::engineVersion());
    case CommandLineOptions::Mode::Init:
        return initApplication(options.initDir);
    case CommandLineOptions::Mode::Run:
        break;
    }
    const QString appDir = options.appDir.isEmpty() ? ApplicationFolders::sampleAppDir() : options.appDir;
    error = options.checkEnvironment(appDir);
    if (!error.isEmpty())
        return usageError(error);
    const bool chromium = options.engine == CommandLineOptions::Engine::Chromium;
    // On the Chromium engine, --remote-debugging is behind the endpoint's token too.
    std::optional<QString> automationToken;
    // The later uses of *automationToken sit behind one of these same two conditions, so a change
    // here has to be matched there. QtWebEngine with --remote-debugging alone gets no token.
    if (options.automationPort || (chromium && options.remoteDebuggingPort > 0)) {
        automationToken = AutomationAccess::chooseToken(&error);
        if (!automationToken)
            return usageError(error);
    }

    // Opened for the relay alone, QtWebEngine's inspector is kept to the relay's own connections; the
    // Chromium engine opens no port, its relay speaks over the browser's pipe.
    const bool inspectorForRelay = options.automationPort && options.remoteDebuggingPort == 0 && !chromium;
    // With automation alone on QtWebEngine this is a free port, or 0 when none was found.
    // Otherwise it is the --remote-debugging value, so 9222 stays 9222 on either engine and an
    // option left out gives 0.
    const int inspectorPort = inspectorForRelay ? freeLocalPort() : options.remoteDebuggingPort;
    // Guarded before the engine is prepared and started, so that the port is covered by the time
    // it opens.
    if (inspectorForRelay && inspectorPort > 0)
        InspectorDoor::shared().guard(quint16(inspectorPort));
    // Set before defaultHomeDir(), which asks ApplicationInfo for the current application's
    // identifier.
    ApplicationFolders::setAppDir(appDir);
    const QString homeDir = options.homeDir.isEmpty() ? defaultHomeDir(appDir) : options.homeDir;
    // Chromium's own start is the longest part of a start on that engine: it begins before Qt's.
    QString browserError;
    const std::optional<ChromiumBrowser::Spawned> browserProcess =
        chromium ? ChromiumBrowser::spawn(homeDir, &browserError) : std::nullopt;
    // Comes before the QGuiApplication, because Chromium settings passed through the environment
    // must be in place when QtWebEngine starts. On the Chromium engine the port is given as 0 even
    // when one was asked for, since DevToolsServer listens on that port itself further down.
    WebEngineEnvironment::prepare({options.headless, chromium ? 0 : inspectorPort, options.verbose, true});
    HelperProcesses::endAtExit();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("lumo-debug"));
    // The inspector names the browser by these two (/json/version).
    QGuiApplication::setApplicationVersion(QStringLiteral(LUMO_VERSION));

    // Opened before the home folder, the browser and the camera pictures are dealt with, so that
    // their errors reach the log file.
    startLog(options, appDir, homeDir);
    if (options.remoteDebuggingPort > 0 && !chromium)
        Log::print(
            QStringLiteral("--remote-debugging: the web inspector on 127.0.0.1:%d has no token: any local "
                           "process can run script in the pages (the automation endpoint's relay asks "
                           "for its token)."),
            {options.remoteDebuggingPort});
    if (!ApplicationFolders::setHomeDir(homeDir))
        Log::print(QStringLiteral("Could not create the home directory %@."), {homeDir});
    if (chromium && !adoptBrowser(browserProcess, browserError))
        return browserFailedStatus;
    // Checked while parsing; only a picture removed since then can fail here.
    if (!options.cameraPictures.isEmpty() &&
        !CameraSource::shared().usePictures(options.cameraPictures, &error))
        Log::write(error);
    if (!options.traceFile.isEmpty() && !CommandTrace::start(options.traceFile))
        return usageError(QStringLiteral("--trace: %1 cannot be written.").arg(options.traceFile));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { CommandTrace::stop(); });
    QuitSignals quitSignals;
    std::unique_ptr<ParentPipe> parentPipe;
    if (options.parentPipe)
        parentPipe = std::make_unique<ParentPipe>(*options.parentPipe);
    if (options.conditions)
        HttpTraffic::shared().setConditions(*options.conditions);
    std::unique_ptr<HarRecorder> har = recordHar(app, options.harFile);
    if (options.locationSource)
        LocationServices::setSourceFactory(options.locationSource);
    // The name must be one that named() knows, since its result is dereferenced at once. The
    // profile is made current before the delegate is built from it.
    const DeviceProfile profile = *DeviceProfile::named(options.device);
    DeviceProfile::setCurrent(profile);

    AppDelegate delegate(profile);
    if (!options.startPage.isEmpty())
        delegate.setStartPageOverride(options.startPage);
    delegate.setDebugButtonShown(options.debugButton);
    // Must come before didFinishLaunching(): the script reaches only pages loaded after it is
    // installed, so the first page would otherwise go unrecorded.
    if (!options.recordFile.isEmpty())
        LocatorFinder::installInPages();
    delegate.didFinishLaunching();
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<WindowRecorder> windowRecorder;
    if (!options.recordFile.isEmpty()) {
        // The window recorder keeps a plain pointer to the recorder. It is declared after it and
        // so destroyed first, and both go before the delegate they watch.
        recorder = std::make_unique<Recorder>(QFileInfo(options.recordFile).absoluteFilePath(),
                                              launchSettings(options));
        windowRecorder = std::make_unique<WindowRecorder>(&delegate, recorder.get());
    }
    // After the recorder: a click that picks is no step.
    PickMode pickMode(&delegate);
    if (options.debugMenu)
        openDebugMenuWhenLoaded(delegate);
    std::unique_ptr<WwwWatcher> watcher;
    if (options.watch) {
        watcher = std::make_unique<WwwWatcher>(ApplicationFolders::wwwDir());
        QObject::connect(watcher.get(), &WwwWatcher::changed, &delegate,
                         &AppDelegate::reloadTopPageAfterChange);
    }
    std::unique_ptr<DevToolsServer> devtools;
    if (chromium && options.remoteDebuggingPort > 0) {
        // The shared browser exists here, because adoptBrowser() has succeeded whenever the
        // Chromium engine is in use.
        devtools =
            startDevTools(*ChromiumBrowser::shared(), options.remoteDebuggingPort, *automationToken, &error);
        if (!devtools)
            return usageError(error);
    }
    std::unique_ptr<AutomationServer> automation;
    if (options.automationPort) {
        automation = startAutomation(delegate, options, inspectorPort, *automationToken, &error);
        if (!automation)
            return usageError(error);
        if (parentPipe)
            parentPipe->tell(
                QJsonDocument(QJsonObject{{QStringLiteral("automation"),
                                           QStringLiteral("http://127.0.0.1:%1/").arg(automation->port())}})
                    .toJson(QJsonDocument::Compact));
    }
    // Started last, so that the time spent on the setup above does not count against the limit.
    if (options.quitAfterSeconds > 0)
        quitAfter(options.quitAfterSeconds, options.screenshotFile, delegate.window());
    const int status = app.exec();
    // The start page is judged only when a timed run ended with status 0; any other status is
    // returned as it is, so an earlier failure is not replaced.
    if (status == 0 && options.quitAfterSeconds > 0 && !delegate.startPageFound())
        return startPageMissingStatus;
    return status;
}
