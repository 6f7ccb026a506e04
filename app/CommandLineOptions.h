#pragma once

#include "platform/LocationServices.h"

#include <QString>
#include <QStringList>

#include <optional>

// lumo-debug [--app DIR] [--home DIR] [--start-page PAGE] [--device phone|tablet] [--headless]
//            [--quit-after SECONDS] [--screenshot FILE] [--log FILE] [--remote-debugging PORT]
//            [--location LAT,LON|FILE|off]
struct CommandLineOptions {
    QString appDir;
    QString homeDir;
    QString startPage;
    QString device = QStringLiteral("phone");
    bool headless = false;
    double quitAfterSeconds = 0;
    QString screenshotFile;
    QString logFile;
    int remoteDebuggingPort = 0;
    // Empty without --location: the system's source.
    LocationServices::SourceFactory locationSource;

    // Reads the arguments (the program name first); on bad input, sets the error text.
    static CommandLineOptions parse(const QStringList &arguments, QString *error);
    static QString usage();
    // The position source that a --location value names; empty, with the error text set, when the
    // value is a malformed or out-of-range coordinate or no readable file.
    static LocationServices::SourceFactory parseLocation(const QString &value, QString *error);
};
