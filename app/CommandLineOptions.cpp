/*
 * Turns the arguments into a CommandLineOptions value, checks that value against the machine and
 * describes it for the log. parse() settles syntax errors, stray arguments, help, version and init
 * in that order, each with an early return, so the remaining options are read for a run only.
 * Errors are texts, and an empty one means none. parse() returns its options even when it has set
 * an error and does not empty the text first, so the caller passes an empty string and looks at it
 * before using the result.
 */
#include "app/CommandLineOptions.h"

#include "app/CommandLineHelp.h"
#include "app/OptionChecks.h"
#include "app/ParentPipe.h"
#include "platform/camera/CameraSource.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QRegularExpression>

namespace {

void configure(QCommandLineParser &parser) {
    parser.addOptions(CommandLineHelp::optionList());
}

// The options given beside --init, as typed ("--device tablet").
QString runOptionsBeside(const QCommandLineParser &parser) {
    // The result follows the order of the option table, not of the command line: "--watch --device
    // tablet --init new" gives "--device tablet --watch".
    QStringList given;
    for (const QCommandLineOption &option : CommandLineHelp::optionList()) {
        const QString name = option.names().constLast();
        // isSet() is false for an option that merely has a default, so the defaults of --device
        // and --debug-button are not reported as given.
        if (name == QLatin1String("init") || !parser.isSet(name))
            continue;
        given << QStringLiteral("--") + name +
                     (option.valueName().isEmpty() ? QString() : QLatin1Char(' ') + parser.value(name));
    }
    return given.join(QLatin1Char(' '));
}

QString parseError(const QCommandLineParser &parser) {
    return parser.errorText() +
           QStringLiteral(" Run '%1 --help' for the options.").arg(CommandLineHelp::program());
}

// A set option's value read through its check; the check's error, when there is one, is the run's.
template <typename Value>
void readChecked(const QCommandLineParser &parser, const QString &name,
                 QString (*check)(const QString &text, Value *value), Value *value, QString *error) {
    // An absent option leaves the value as the struct initialised it. The value's type is deduced
    // from the check and from the pointer, so the two must agree: a check that fills an
    // std::optional<int> does not compile with a plain int field.
    if (!parser.isSet(name))
        return;
    // Assigned only when there is a text, so a check that passes does not wipe out an earlier
    // option's error.
    if (const QString e = check(parser.value(name), value); !e.isEmpty())
        *error = e;
}

} // namespace

CommandLineOptions CommandLineOptions::parse(const QStringList &arguments, QString *error) {
    QCommandLineParser parser;
    configure(parser);
    CommandLineOptions options;
    // parse() is used rather than the parser's process(), which would print the error and end the
    // program itself; here the caller decides.
    if (!parser.parse(arguments)) {
        *error = parseError(parser);
        return options;
    }
    // Each setting is a named option, so a bare word such as "lumo-debug www" is an error. Only
    // the first such word is named.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("Unexpected argument: %1. Run '%2 --help' for the options.")
                     .arg(parser.positionalArguments().constFirst(), CommandLineHelp::program());
        return options;
    }
    // Help wins over version, and version over init. Values are not checked on these paths:
    // "--help --device watch" shows the help, though an unknown option has already failed above.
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
        // The mode and the folder are set even when other options make this an error, so the error
        // text alone tells the caller not to create the folder.
        if (const QString others = runOptionsBeside(parser); !others.isEmpty())
            *error = QStringLiteral("--init makes the folder only and takes no other option (%1 are for "
                                    "running it: lumo-debug --app DIR %1).")
                         .arg(others);
        return options;
    }
    // From here on the mode stays Run. The parser gives an empty string for an absent option
    // without a default, and the later code reads an empty path as not given.
    options.appDir = parser.value(QStringLiteral("app"));
    options.homeDir = parser.value(QStringLiteral("home"));
    options.startPage = parser.value(QStringLiteral("start-page"));
    // Lower case makes "Tablet" acceptable, while the error below quotes the value as it was
    // typed.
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
    // Called here for its error text; the options keep only the path. The isSet() test keeps an
    // absent --camera from being checked as an empty path.
    if (parser.isSet(QStringLiteral("camera")))
        CameraSource::readPictures(options.cameraPictures, error);
    options.watch = parser.isSet(QStringLiteral("watch"));
    options.traceFile = parser.value(QStringLiteral("trace"));
    options.recordFile = parser.value(QStringLiteral("record"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    if (options.device != QLatin1String("phone") && options.device != QLatin1String("tablet"))
        *error = QStringLiteral("--device takes phone or tablet, not '%1'.")
                     .arg(parser.value(QStringLiteral("device")));
    // When several options of a run are wrong, a later check's text replaces an earlier one, so a
    // single error is reported.
    readChecked(parser, QStringLiteral("quit-after"), &OptionChecks::positiveNumberError,
                &options.quitAfterSeconds, error);
    readChecked(parser, QStringLiteral("remote-debugging"), &OptionChecks::portError,
                &options.remoteDebuggingPort, error);
    if (parser.isSet(QStringLiteral("location"))) {
        options.location = parser.value(QStringLiteral("location"));
        options.locationSource = parseLocation(options.location, error);
    }
    options.harFile = parser.value(QStringLiteral("har"));
    // Called even when --engine is absent, unlike the checks through readChecked(), and handed the
    // whole parser: the choice can also come from LUMO_ENGINE, as the option's description says.
    if (const QString e = OptionChecks::engineError(parser, &options.engine); !e.isEmpty())
        *error = e;
    if (parser.isSet(QStringLiteral("network"))) {
        options.network = parser.value(QStringLiteral("network"));
        options.conditions = HttpConditions::named(options.network);
        // Missing conditions mean an unreadable value only inside this branch; without --network
        // they are missing as well, and that is no error.
        if (!options.conditions)
            *error = QStringLiteral("--network takes offline, slow, fast or OFFLINE_LATENCY_DOWN_UP (such as "
                                    "0_400_400_100), not '%1'.")
                         .arg(options.network);
    }
    // The field is optional because 0 is a real request here, for a free port, and must differ
    // from no --automation at all.
    readChecked(parser, QStringLiteral("automation"), &OptionChecks::automationPortError,
                &options.automationPort, error);
    readChecked(parser, QStringLiteral("parent-pipe"), &OptionChecks::fileDescriptorError,
                &options.parentPipe, error);
    return options;
}

// Tries the word off, then a coordinate pair, then a file name. The word must be in lower case:
// "OFF" is looked up as a file.
LocationServices::SourceFactory CommandLineOptions::parseLocation(const QString &value, QString *error) {
    if (value == QLatin1String("off"))
        return LocationServices::switchedOff();
    // The pattern must cover the whole value. "52.5, 13.4" matches, with or without the spaces;
    // ".5,3" does not, as a digit must precede the point, and is then tried as a file name. Being
    // static, it is compiled once.
    static const QRegularExpression pair(
        QStringLiteral(R"(^\s*([-+]?\d+(?:\.\d+)?)\s*,\s*([-+]?\d+(?:\.\d+)?)\s*$)"));
    const QRegularExpressionMatch match = pair.match(value);
    if (match.hasMatch()) {
        const double latitude = match.captured(1).toDouble();
        const double longitude = match.captured(2).toDouble();
        // The limits themselves are allowed. "95,10" has the form of a pair but a latitude above
        // 90, so it fails here and is not tried as a file.
        if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180) {
            *error =
                QStringLiteral("--location: '%1' is no position (latitude -90 to 90, longitude -180 to 180).")
                    .arg(value);
            return {};
        }
        return LocationServices::fixedSource(QGeoCoordinate(latitude, longitude));
    }
    const QFileInfo file(value);
    // The path is made absolute, so a later change of the working directory does not affect the
    // replay.
    if (file.isFile() && file.isReadable())
        return LocationServices::nmeaReplay(file.absoluteFilePath());
    *error = QStringLiteral("--location takes LAT,LON, an NMEA log file or off; '%1' is none of these (no "
                            "readable file by that name).")
                 .arg(value);
    return {};
}

QString CommandLineOptions::checkEnvironment(const QString &effectiveAppDir) const {
    // Every check in the list runs before the first result is looked at, and the order of the list
    // decides which error is reported. An option that was not given contributes an empty text. A
    // port of 0 is not probed: for remote debugging it means not requested, for automation that a
    // free one is picked.
    const QStringList errors{
        OptionChecks::appError(effectiveAppDir),
        homeDir.isEmpty() ? QString() : OptionChecks::homeError(homeDir),
        logFile.isEmpty() ? QString() : OptionChecks::writableFileError(QStringLiteral("log"), logFile),
        screenshotFile.isEmpty()
            ? QString()
            : OptionChecks::writableFileError(QStringLiteral("screenshot"), screenshotFile),
        traceFile.isEmpty() ? QString() : OptionChecks::writableFileError(QStringLiteral("trace"), traceFile),
        harFile.isEmpty() ? QString() : OptionChecks::writableFileError(QStringLiteral("har"), harFile),
        recordFile.isEmpty() ? QString()
                             : OptionChecks::writableFileError(QStringLiteral("record"), recordFile),
        remoteDebuggingPort > 0
            ? OptionChecks::portInUseError(QStringLiteral("remote-debugging"), remoteDebuggingPort)
            : QString(),
        automationPort.value_or(0) > 0
            ? OptionChecks::portInUseError(QStringLiteral("automation"), *automationPort)
            : QString(),
        parentPipe ? ParentPipe::checkOpen(*parentPipe) : QString(),
        OptionChecks::chromiumMissingError(engine),
    };
    for (const QString &error : errors)
        if (!error.isEmpty())
            return error;
    return QString();
}

QString CommandLineOptions::inForce() const {
    // A run with the defaults reads "device phone, location: the system's source, camera: the
    // system camera". Switches and files appear only when given, the engine only when it is
    // Chromium, and device, location and camera each time.
    QStringList parts{QStringLiteral("device %1").arg(device)};
    if (engine == Engine::Chromium)
        parts << QStringLiteral("engine chromium");
    if (headless)
        parts << QStringLiteral("--headless");
    if (watch)
        parts << QStringLiteral("--watch");
    // Paths are logged absolute, so the line can be understood without knowing the working
    // directory.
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
