#include "app/CommandLineOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QRegularExpression>

namespace {

QList<QCommandLineOption> optionList() {
    return {
        {QStringLiteral("app"), QStringLiteral("The application folder (www/, container.xml, Info.plist)."),
         QStringLiteral("DIR")},
        {QStringLiteral("home"), QStringLiteral("The application's home directory."), QStringLiteral("DIR")},
        {QStringLiteral("start-page"), QStringLiteral("Overrides the configuration's start page."),
         QStringLiteral("PAGE")},
        {QStringLiteral("device"), QStringLiteral("The simulated device: phone or tablet."),
         QStringLiteral("phone|tablet"), QStringLiteral("phone")},
        {QStringLiteral("headless"), QStringLiteral("No window on a display (offscreen rendering).")},
        {QStringLiteral("quit-after"), QStringLiteral("Quits after that many seconds."),
         QStringLiteral("SECONDS")},
        {QStringLiteral("screenshot"), QStringLiteral("Writes a PNG of the screen just before quitting."),
         QStringLiteral("FILE")},
        {QStringLiteral("log"), QStringLiteral("Writes the log to this file too."), QStringLiteral("FILE")},
        {QStringLiteral("remote-debugging"), QStringLiteral("Opens the web inspector on 127.0.0.1 at PORT."),
         QStringLiteral("PORT")},
        {QStringLiteral("location"),
         QStringLiteral("The position source: a fixed LAT,LON, an NMEA log FILE replayed, or off."),
         QStringLiteral("LAT,LON|FILE|off")},
    };
}

void configure(QCommandLineParser &parser) {
    parser.setApplicationDescription(QStringLiteral("Lumo hybrid-application container, debugging edition."));
    parser.addHelpOption();
    parser.addOptions(optionList());
}

} // namespace

CommandLineOptions CommandLineOptions::parse(const QStringList &arguments, QString *error) {
    QCommandLineParser parser;
    configure(parser);
    CommandLineOptions options;
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return options;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        *error = usage();
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return options;
    }
    options.appDir = parser.value(QStringLiteral("app"));
    options.homeDir = parser.value(QStringLiteral("home"));
    options.startPage = parser.value(QStringLiteral("start-page"));
    options.device = parser.value(QStringLiteral("device"));
    options.headless = parser.isSet(QStringLiteral("headless"));
    options.screenshotFile = parser.value(QStringLiteral("screenshot"));
    options.logFile = parser.value(QStringLiteral("log"));
    if (options.device != QLatin1String("phone") && options.device != QLatin1String("tablet"))
        *error = QStringLiteral("--device takes phone or tablet, not '%1'.").arg(options.device);
    if (parser.isSet(QStringLiteral("quit-after"))) {
        bool ok = false;
        options.quitAfterSeconds = parser.value(QStringLiteral("quit-after")).toDouble(&ok);
        if (!ok || options.quitAfterSeconds <= 0)
            *error = QStringLiteral("--quit-after takes a positive number of seconds.");
    }
    if (parser.isSet(QStringLiteral("remote-debugging"))) {
        bool ok = false;
        options.remoteDebuggingPort = parser.value(QStringLiteral("remote-debugging")).toInt(&ok);
        if (!ok || options.remoteDebuggingPort <= 0 || options.remoteDebuggingPort > 65535)
            *error = QStringLiteral("--remote-debugging takes a port number from 1 to 65535.");
    }
    if (parser.isSet(QStringLiteral("location")))
        options.locationSource = parseLocation(parser.value(QStringLiteral("location")), error);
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

QString CommandLineOptions::usage() {
    QCommandLineParser parser;
    configure(parser);
    return parser.helpText();
}
