#include "app/CommandLineOptions.h"

#include "app/ParentPipe.h"
#include "platform/camera/CameraSource.h"
#include "platform/chromium/ChromiumBrowser.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

const QString program = QStringLiteral("lumo-debug");

const QString synopsis = QStringLiteral(
    "Usage: lumo-debug [--app DIR] [--home DIR] [--start-page PAGE] [--device phone|tablet] [--headless]\n"
    "                  [--quit-after SECONDS] [--screenshot FILE] [--log FILE] [--remote-debugging PORT]\n"
    "                  [--location LAT,LON|FILE|off] [--camera FILE|DIR] [--watch] [--trace FILE] "
    "[--verbose]\n"
    "                  [--debug-menu] [--debug-button on|off] [--automation PORT] [--parent-pipe FD]\n"
    "                  [--har FILE] [--network offline|slow|fast|OFFLINE_LATENCY_DOWN_UP] [--record FILE]\n"
    "       lumo-debug --init DIR\n"
    "       lumo-debug -h | --help | --version\n");

QList<QCommandLineOption> optionList() {
    return {
        {QStringLiteral("app"),
         QStringLiteral("The application folder (www/, container.xml, Info.plist); by default the sample "
                        "application."),
         QStringLiteral("DIR")},
        {QStringLiteral("home"), QStringLiteral("The application's home directory; created when missing."),
         QStringLiteral("DIR")},
        {QStringLiteral("start-page"),
         QStringLiteral("Overrides the configuration's start page (a path in www/ or a location)."),
         QStringLiteral("PAGE")},
        {QStringLiteral("device"), QStringLiteral("The simulated device: phone (default) or tablet."),
         QStringLiteral("phone|tablet"), QStringLiteral("phone")},
        {QStringLiteral("headless"), QStringLiteral("No window on a display (offscreen rendering).")},
        {QStringLiteral("quit-after"), QStringLiteral("Quits after that many seconds."),
         QStringLiteral("SECONDS")},
        {QStringLiteral("screenshot"), QStringLiteral("Writes a PNG of the screen just before quitting."),
         QStringLiteral("FILE")},
        {QStringLiteral("log"), QStringLiteral("Appends the log to this file too."), QStringLiteral("FILE")},
        {QStringLiteral("remote-debugging"), QStringLiteral("Opens the web inspector on 127.0.0.1 at PORT."),
         QStringLiteral("PORT")},
        {QStringLiteral("location"),
         QStringLiteral("The position source: a fixed LAT,LON, an NMEA log FILE replayed, or off."),
         QStringLiteral("LAT,LON|FILE|off")},
        {QStringLiteral("camera"),
         QStringLiteral(
             "Pictures shown as the camera's frames, one every 0.5 s, cycling: a PNG or JPEG file, "
             "or every picture in a folder in name order."),
         QStringLiteral("FILE|DIR")},
        {QStringLiteral("watch"),
         QStringLiteral("Reloads the top page when a file under the application's www/ changes.")},
        {QStringLiteral("trace"),
         QStringLiteral("Writes every bridge command to FILE as a trace event (Chrome trace-event JSON)."),
         QStringLiteral("FILE")},
        {QStringLiteral("verbose"),
         QStringLiteral("Also shows the toolkit's noise in the terminal (start-up dump, font "
                        "warnings, view dumps); the log file always has it.")},
        {QStringLiteral("debug-menu"),
         QStringLiteral("Opens the debug menu once the first page has loaded (for screenshots).")},
        {QStringLiteral("debug-button"),
         QStringLiteral("Shows the debug button over the pages (on, the default) or not (off: screenshots "
                        "without it)."),
         QStringLiteral("on|off"), QStringLiteral("on")},
        {QStringLiteral("automation"),
         QStringLiteral("Serves the automation endpoint on 127.0.0.1 at PORT (0 picks a free one); the token "
                        "is LUMO_AUTOMATION_TOKEN or a random one, printed on standard error."),
         QStringLiteral("PORT")},
        {QStringLiteral("parent-pipe"),
         QStringLiteral("Quits when the pipe at file descriptor FD ends: the process holding its other end "
                        "has gone (test clients pass it so that no lumo-debug outlives its runner)."),
         QStringLiteral("FD")},
        {QStringLiteral("har"),
         QStringLiteral("Writes the native HTTP traffic to FILE as HAR 1.2 when lumo-debug ends."),
         QStringLiteral("FILE")},
        {QStringLiteral("network"),
         QStringLiteral(
             "The network of native requests: offline, slow, fast, or 0|1_LATENCYMS_DOWNKBPS_UPKBPS "
             "(0 kbps: no limit)."),
         QStringLiteral("offline|slow|fast|OFFLINE_LATENCY_DOWN_UP")},
        {QStringLiteral("record"),
         QStringLiteral("Records the session into FILE as a node:test file on lumo-test (written after each "
                        "step); Ctrl+Shift+C adds a check of the element under the pointer."),
         QStringLiteral("FILE")},
        {QStringLiteral("engine"),
         QStringLiteral("The engine pages run in: qtwebengine (the default, Chromium 102) or chromium (the "
                        "Debian package chromium, over its DevTools pipe); by default LUMO_ENGINE, else "
                        "qtwebengine."),
         QStringLiteral("qtwebengine|chromium")},
        {QStringLiteral("init"),
         QStringLiteral("Makes a new application folder in DIR (which must be empty or new) and exits."),
         QStringLiteral("DIR")},
        {QStringLiteral("version"), QStringLiteral("Prints the version and exits.")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Prints this text and exits.")},
    };
}

void configure(QCommandLineParser &parser) {
    parser.addOptions(optionList());
}

// "-h, --help", "--app DIR": one letter names take one dash.
QString syntaxOf(const QCommandLineOption &option) {
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString syntax = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        syntax += QLatin1Char(' ') + option.valueName();
    return syntax;
}

// Descriptions start in one column, two spaces after the longest option.
QString optionTable() {
    const QList<QCommandLineOption> options = optionList();
    qsizetype width = 0;
    for (const QCommandLineOption &option : options)
        width = std::max(width, syntaxOf(option).size());
    QStringList rows;
    for (const QCommandLineOption &option : options)
        rows << QStringLiteral("  %1  %2").arg(syntaxOf(option), -int(width)).arg(option.description());
    return rows.join(QLatin1Char('\n'));
}

// The options given beside --init, as typed ("--device tablet").
QString runOptionsBeside(const QCommandLineParser &parser) {
    QStringList given;
    for (const QCommandLineOption &option : optionList()) {
        const QString name = option.names().constLast();
        if (name == QLatin1String("init") || !parser.isSet(name))
            continue;
        given << QStringLiteral("--") + name +
                     (option.valueName().isEmpty() ? QString() : QLatin1Char(' ') + parser.value(name));
    }
    return given.join(QLatin1Char(' '));
}

QString parseError(const QCommandLineParser &parser) {
    return parser.errorText() + QStringLiteral(" Run '%1 --help' for the options.").arg(program);
}

QString positiveNumberError(const QString &text, double *seconds) {
    bool ok = false;
    *seconds = text.toDouble(&ok);
    return ok && *seconds > 0 ? QString()
                              : QStringLiteral("--quit-after takes a positive number of seconds.");
}

QString portError(const QString &text, int *port) {
    bool ok = false;
    *port = text.toInt(&ok);
    return ok && *port > 0 && *port <= 65535
               ? QString()
               : QStringLiteral("--remote-debugging takes a port number from 1 to 65535.");
}

// The nearest folder that exists at or above the path.
QFileInfo existingAncestor(const QString &path) {
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
    return info;
}

QString writableFileError(const QString &option, const QString &path) {
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("--%1: %2 is a folder, not a file.").arg(option, path);
    const QFileInfo folder(file.absolutePath());
    const bool writable = file.exists() ? file.isWritable() : folder.isDir() && folder.isWritable();
    if (!writable)
        return QStringLiteral("--%1: %2 cannot be written.").arg(option, path);
    return QString();
}

QString homeError(const QString &path) {
    const QFileInfo home(path);
    if (home.exists() && !home.isDir())
        return QStringLiteral("--home: %1 is a file, not a folder.").arg(path);
    const QFileInfo ancestor = existingAncestor(path);
    if (!ancestor.isDir() || !ancestor.isWritable())
        return QStringLiteral("--home: %1 cannot be created (%2 is not a writable folder).")
            .arg(path, ancestor.filePath());
    return QString();
}

QString appError(const QString &path) {
    if (!QFileInfo(path).isDir())
        return QStringLiteral("--app: the application folder %1 does not exist.").arg(path);
    if (!QFileInfo(QDir(path).filePath(QStringLiteral("www"))).isDir())
        return QStringLiteral("--app: the application folder %1 has no www/ folder.").arg(path);
    return QString();
}

// The option, else LUMO_ENGINE, else the default.
QString engineError(const QCommandLineParser &parser, CommandLineOptions::Engine *engine) {
    const QString given = parser.isSet(QStringLiteral("engine")) ? parser.value(QStringLiteral("engine"))
                                                                 : qEnvironmentVariable("LUMO_ENGINE");
    const QString name = given.toLower();
    if (name.isEmpty() || name == QLatin1String("qtwebengine"))
        *engine = CommandLineOptions::Engine::QtWebEngine;
    else if (name == QLatin1String("chromium"))
        *engine = CommandLineOptions::Engine::Chromium;
    else
        return QStringLiteral("--engine (or LUMO_ENGINE) takes qtwebengine or chromium, not '%1'.")
            .arg(given);
    return QString();
}

QString chromiumMissingError(CommandLineOptions::Engine engine) {
    if (engine != CommandLineOptions::Engine::Chromium || !ChromiumBrowser::executable().isEmpty())
        return QString();
    return QStringLiteral("--engine chromium: no Chromium found (%1); install the Debian package chromium "
                          "(apt-get install chromium).")
        .arg(ChromiumBrowser::lookedFor());
}

QString portInUseError(const QString &option, int port) {
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHost, quint16(port)))
        return QString();
    return QStringLiteral("--%1: port %2 on 127.0.0.1 is already in use.").arg(option).arg(port);
}

} // namespace

CommandLineOptions CommandLineOptions::parse(const QStringList &arguments, QString *error) {
    QCommandLineParser parser;
    configure(parser);
    CommandLineOptions options;
    if (!parser.parse(arguments)) {
        *error = parseError(parser);
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("Unexpected argument: %1. Run '%2 --help' for the options.")
                     .arg(parser.positionalArguments().constFirst(), program);
        return options;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        options.mode = Mode::Help;
        return options;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        options.mode = Mode::Version;
        return options;
    }
    if (parser.isSet(QStringLiteral("init"))) {
        options.mode = Mode::Init;
        options.initDir = parser.value(QStringLiteral("init"));
        if (const QString others = runOptionsBeside(parser); !others.isEmpty())
            *error = QStringLiteral("--init makes the folder only and takes no other option (%1 are for "
                                    "running it: lumo-debug --app DIR %1).")
                         .arg(others);
        return options;
    }
    options.appDir = parser.value(QStringLiteral("app"));
    options.homeDir = parser.value(QStringLiteral("home"));
    options.startPage = parser.value(QStringLiteral("start-page"));
    options.device = parser.value(QStringLiteral("device")).toLower();
    options.headless = parser.isSet(QStringLiteral("headless"));
    options.screenshotFile = parser.value(QStringLiteral("screenshot"));
    options.logFile = parser.value(QStringLiteral("log"));
    options.debugMenu = parser.isSet(QStringLiteral("debug-menu"));
    const QString debugButton = parser.value(QStringLiteral("debug-button")).toLower();
    options.debugButton = debugButton != QLatin1String("off");
    if (debugButton != QLatin1String("on") && debugButton != QLatin1String("off"))
        *error = QStringLiteral("--debug-button takes on or off, not '%1'.")
                     .arg(parser.value(QStringLiteral("debug-button")));
    options.cameraPictures = parser.value(QStringLiteral("camera"));
    if (parser.isSet(QStringLiteral("camera")))
        CameraSource::readPictures(options.cameraPictures, error);
    options.watch = parser.isSet(QStringLiteral("watch"));
    options.traceFile = parser.value(QStringLiteral("trace"));
    options.recordFile = parser.value(QStringLiteral("record"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    if (options.device != QLatin1String("phone") && options.device != QLatin1String("tablet"))
        *error = QStringLiteral("--device takes phone or tablet, not '%1'.")
                     .arg(parser.value(QStringLiteral("device")));
    if (parser.isSet(QStringLiteral("quit-after")))
        if (const QString e =
                positiveNumberError(parser.value(QStringLiteral("quit-after")), &options.quitAfterSeconds);
            !e.isEmpty())
            *error = e;
    if (parser.isSet(QStringLiteral("remote-debugging")))
        if (const QString e =
                portError(parser.value(QStringLiteral("remote-debugging")), &options.remoteDebuggingPort);
            !e.isEmpty())
            *error = e;
    if (parser.isSet(QStringLiteral("location"))) {
        options.location = parser.value(QStringLiteral("location"));
        options.locationSource = parseLocation(options.location, error);
    }
    options.harFile = parser.value(QStringLiteral("har"));
    if (const QString e = engineError(parser, &options.engine); !e.isEmpty())
        *error = e;
    if (parser.isSet(QStringLiteral("network"))) {
        options.network = parser.value(QStringLiteral("network"));
        options.conditions = HttpConditions::named(options.network);
        if (!options.conditions)
            *error = QStringLiteral("--network takes offline, slow, fast or OFFLINE_LATENCY_DOWN_UP (such as "
                                    "0_400_400_100), not '%1'.")
                         .arg(options.network);
    }
    if (parser.isSet(QStringLiteral("automation"))) {
        bool ok = false;
        const int port = parser.value(QStringLiteral("automation")).toInt(&ok);
        if (ok && port >= 0 && port <= 65535)
            options.automationPort = port;
        else
            *error = QStringLiteral("--automation takes a port number from 0 (a free one) to 65535.");
    }
    if (parser.isSet(QStringLiteral("parent-pipe"))) {
        bool ok = false;
        const int fd = parser.value(QStringLiteral("parent-pipe")).toInt(&ok);
        if (ok && fd >= 0)
            options.parentPipe = fd;
        else
            *error = QStringLiteral("--parent-pipe takes a file descriptor number (0 or more).");
    }
    return options;
}

LocationServices::SourceFactory CommandLineOptions::parseLocation(const QString &value, QString *error) {
    if (value == QLatin1String("off"))
        return LocationServices::switchedOff();
    static const QRegularExpression pair(
        QStringLiteral(R"(^\s*([-+]?\d+(?:\.\d+)?)\s*,\s*([-+]?\d+(?:\.\d+)?)\s*$)"));
    const QRegularExpressionMatch match = pair.match(value);
    if (match.hasMatch()) {
        const double latitude = match.captured(1).toDouble();
        const double longitude = match.captured(2).toDouble();
        if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180) {
            *error =
                QStringLiteral("--location: '%1' is no position (latitude -90 to 90, longitude -180 to 180).")
                    .arg(value);
            return {};
        }
        return LocationServices::fixedSource(QGeoCoordinate(latitude, longitude));
    }
    const QFileInfo file(value);
    if (file.isFile() && file.isReadable())
        return LocationServices::nmeaReplay(file.absoluteFilePath());
    *error = QStringLiteral("--location takes LAT,LON, an NMEA log file or off; '%1' is none of these (no "
                            "readable file by that name).")
                 .arg(value);
    return {};
}

QString CommandLineOptions::checkEnvironment(const QString &effectiveAppDir) const {
    const QStringList errors{
        appError(effectiveAppDir),
        homeDir.isEmpty() ? QString() : homeError(homeDir),
        logFile.isEmpty() ? QString() : writableFileError(QStringLiteral("log"), logFile),
        screenshotFile.isEmpty() ? QString()
                                 : writableFileError(QStringLiteral("screenshot"), screenshotFile),
        traceFile.isEmpty() ? QString() : writableFileError(QStringLiteral("trace"), traceFile),
        harFile.isEmpty() ? QString() : writableFileError(QStringLiteral("har"), harFile),
        recordFile.isEmpty() ? QString() : writableFileError(QStringLiteral("record"), recordFile),
        remoteDebuggingPort > 0 ? portInUseError(QStringLiteral("remote-debugging"), remoteDebuggingPort)
                                : QString(),
        automationPort.value_or(0) > 0 ? portInUseError(QStringLiteral("automation"), *automationPort)
                                       : QString(),
        parentPipe ? ParentPipe::checkOpen(*parentPipe) : QString(),
        chromiumMissingError(engine),
    };
    for (const QString &error : errors)
        if (!error.isEmpty())
            return error;
    return QString();
}

QString CommandLineOptions::inForce() const {
    QStringList parts{QStringLiteral("device %1").arg(device)};
    if (engine == Engine::Chromium)
        parts << QStringLiteral("engine chromium");
    if (headless)
        parts << QStringLiteral("--headless");
    if (watch)
        parts << QStringLiteral("--watch");
    if (!traceFile.isEmpty())
        parts << QStringLiteral("--trace %1").arg(QFileInfo(traceFile).absoluteFilePath());
    if (verbose)
        parts << QStringLiteral("--verbose");
    if (!network.isEmpty())
        parts << QStringLiteral("--network %1").arg(network);
    if (!recordFile.isEmpty())
        parts << QStringLiteral("--record %1").arg(QFileInfo(recordFile).absoluteFilePath());
    parts << (location.isEmpty() ? QStringLiteral("location: the system's source")
                                 : QStringLiteral("location: %1").arg(location));
    parts << (cameraPictures.isEmpty()
                  ? QStringLiteral("camera: the system camera")
                  : QStringLiteral("camera: pictures %1").arg(QFileInfo(cameraPictures).absoluteFilePath()));
    return parts.join(QStringLiteral(", "));
}

QString CommandLineOptions::usage() {
    return synopsis +
           QStringLiteral("\nLumo hybrid-application container, debugging edition.\n\nOptions:\n") +
           optionTable() + QLatin1Char('\n');
}

QString CommandLineOptions::version() {
    return QStringLiteral("%1 %2").arg(program, QStringLiteral(LUMO_VERSION));
}

QString CommandLineOptions::engineVersion() {
    const QString chromium = ChromiumBrowser::installedVersion();
    return QStringLiteral("web engine: Qt WebEngine %1, Chromium %2\nchromium engine: %3")
        .arg(QString::fromLatin1(qWebEngineVersion()), QString::fromLatin1(qWebEngineChromiumVersion()),
             chromium.isEmpty() ? QStringLiteral("not installed (the Debian package chromium)") : chromium);
}
