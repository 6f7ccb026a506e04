#pragma once

#include "platform/device/LocationServices.h"
#include "platform/http/HttpConditions.h"

#include <QString>
#include <QStringList>

#include <optional>

// lumo-debug's command line (see CommandLineHelp::usage()). Parsing checks the text only; checkEnvironment()
// then checks the folders, files and port it names, before anything is created.
struct CommandLineOptions {
    enum class Mode { Run, Help, Version, Init };
    enum class Engine { QtWebEngine, Chromium };

    Mode mode = Mode::Run;
    QString appDir;
    QString homeDir;
    QString startPage;
    QString device = QStringLiteral("phone");
    bool headless = false;
    double quitAfterSeconds = 0;
    QString screenshotFile;
    QString logFile;
    int remoteDebuggingPort = 0;
    // The automation endpoint's port (0: a free one); absent without --automation.
    std::optional<int> automationPort;
    // A pipe whose end quits the application; absent without --parent-pipe.
    std::optional<int> parentPipe;
    bool debugMenu = false;
    bool debugButton = true;
    // Pictures standing in for the camera: one picture file or a folder of them.
    QString cameraPictures;
    bool watch = false;
    QString traceFile;
    // The test file a recording is written to; empty without --record.
    QString recordFile;
    bool verbose = false;
    QString initDir;
    // Empty without --location: the system's source.
    LocationServices::SourceFactory locationSource;
    QString location;
    // Where the native HTTP traffic goes as HAR when the run ends; empty: nowhere.
    QString harFile;
    // The network of native requests, as named and as read; absent: the machine's own.
    QString network;
    std::optional<HttpConditions> conditions;
    Engine engine = Engine::QtWebEngine;

    // Reads the arguments (the program name first); on bad input, sets the error text.
    static CommandLineOptions parse(const QStringList &arguments, QString *error);
    // The first usage error in what the options name (the application folder given or not), or "".
    QString checkEnvironment(const QString &effectiveAppDir) const;
    // The options that change how the run behaves, for the log's start line.
    QString inForce() const;
    // The position source that a --location value names; empty, with the error text set, when the
    // value is a malformed or out-of-range coordinate or no readable file.
    static LocationServices::SourceFactory parseLocation(const QString &value, QString *error);
};
