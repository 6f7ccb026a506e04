#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// lumo-debug [--app DIR] [--home DIR] [--start-page PAGE] [--device phone|tablet] [--headless]
//            [--quit-after SECONDS] [--screenshot FILE] [--log FILE] [--remote-debugging PORT]
//            [--debug-menu] [--camera FILE|DIR]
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
    bool debugMenu = false;
    // Pictures standing in for the camera: one picture file or a folder of them.
    QString cameraPictures;

    // Reads the arguments (the program name first); on bad input, sets the error text.
    static CommandLineOptions parse(const QStringList &arguments, QString *error);
    static QString usage();
};
