#pragma once

#include "app/CommandLineOptions.h"

#include <QFileInfo>
#include <QString>

#include <optional>

class QCommandLineParser;

// The checks of option values: their text, and what they name on this machine (folders, files, ports,
// the Chromium install). Each answers the usage error, or "" when the value is fine.
class OptionChecks {
public:
    static QString positiveNumberError(const QString &text, double *seconds);
    static QString portError(const QString &text, int *port);
    // 0 asks for a free port.
    static QString automationPortError(const QString &text, std::optional<int> *port);
    static QString fileDescriptorError(const QString &text, std::optional<int> *fd);
    static QString writableFileError(const QString &option, const QString &path);
    static QString homeError(const QString &path);
    static QString appError(const QString &path);
    // The option, else LUMO_ENGINE, else the default.
    static QString engineError(const QCommandLineParser &parser, CommandLineOptions::Engine *engine);
    static QString chromiumMissingError(CommandLineOptions::Engine engine);
    static QString portInUseError(const QString &option, int port);

private:
    // The nearest folder that exists at or above the path.
    static QFileInfo existingAncestor(const QString &path);
};
