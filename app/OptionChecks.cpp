/*
 * Validates command line values before they are used, answering an error text or an empty string.
 * The number checks parse the text and hand the value back through a pointer; the others ask the
 * file system, the environment, the Chromium lookup or the network stack. They keep no state, but
 * portInUseError needs a port already known to be in range, as portError makes sure.
 */
#include "app/OptionChecks.h"

#include "platform/chromium/ChromiumBrowser.h"

#include <QCommandLineParser>
#include <QDir>
#include <QHostAddress>
#include <QTcpServer>

// The number is stored even when it is refused: "abc" leaves 0 in *seconds. Zero itself is an
// error too.
QString OptionChecks::positiveNumberError(const QString &text, double *seconds) {
    bool ok = false;
    *seconds = text.toDouble(&ok);
    return ok && *seconds > 0 ? QString()
                              : QStringLiteral("--quit-after takes a positive number of seconds.");
}

QString OptionChecks::portError(const QString &text, int *port) {
    bool ok = false;
    *port = text.toInt(&ok);
    return ok && *port > 0 && *port <= 65535
               ? QString()
               : QStringLiteral("--remote-debugging takes a port number from 1 to 65535.");
}

// Unlike portError, this writes the result only on success, so after an error the optional keeps
// what it held before.
QString OptionChecks::automationPortError(const QString &text, std::optional<int> *port) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 65535)
        return QStringLiteral("--automation takes a port number from 0 (a free one) to 65535.");
    *port = value;
    return QString();
}

QString OptionChecks::fileDescriptorError(const QString &text, std::optional<int> *fd) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        return QStringLiteral("--parent-pipe takes a file descriptor number (0 or more).");
    *fd = value;
    return QString();
}

// Climbs one folder at a time: for /tmp/a/b with only /tmp present the answer is /tmp. The path is
// made absolute first so that a relative one climbs through the current folder, and the root check
// ends the loop, since the root is its own parent. The result can be a file, so callers still have
// to check isDir().
QFileInfo OptionChecks::existingAncestor(const QString &path) {
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
    return info;
}

QString OptionChecks::writableFileError(const QString &option, const QString &path) {
    const QFileInfo file(path);
    // Folders are turned away first, because a folder can be writable as well and would pass the
    // test below.
    if (file.isDir())
        return QStringLiteral("--%1: %2 is a folder, not a file.").arg(option, path);
    const QFileInfo folder(file.absolutePath());
    // An existing file is judged by its own permission, a new one by its folder's. That folder has
    // to exist: out/log.har is refused when there is no out.
    const bool writable = file.exists() ? file.isWritable() : folder.isDir() && folder.isWritable();
    if (!writable)
        return QStringLiteral("--%1: %2 cannot be written.").arg(option, path);
    return QString();
}

QString OptionChecks::homeError(const QString &path) {
    const QFileInfo home(path);
    if (home.exists() && !home.isDir())
        return QStringLiteral("--home: %1 is a file, not a folder.").arg(path);
    // For a home that already exists the ancestor is the home itself, so this also refuses an
    // existing folder that cannot be written.
    const QFileInfo ancestor = existingAncestor(path);
    // Both texts go into one arg() call, so a "%2" inside the path is not taken for a placeholder.
    if (!ancestor.isDir() || !ancestor.isWritable())
        return QStringLiteral("--home: %1 cannot be created (%2 is not a writable folder).")
            .arg(path, ancestor.filePath());
    return QString();
}

QString OptionChecks::appError(const QString &path) {
    if (!QFileInfo(path).isDir())
        return QStringLiteral("--app: the application folder %1 does not exist.").arg(path);
    if (!QFileInfo(QDir(path).filePath(QStringLiteral("www"))).isDir())
        return QStringLiteral("--app: the application folder %1 has no www/ folder.").arg(path);
    return QString();
}

QString OptionChecks::engineError(const QCommandLineParser &parser, CommandLineOptions::Engine *engine) {
    // isSet() decides, not the value: an empty --engine still hides LUMO_ENGINE and then selects
    // the default.
    const QString given = parser.isSet(QStringLiteral("engine")) ? parser.value(QStringLiteral("engine"))
                                                                 : qEnvironmentVariable("LUMO_ENGINE");
    // Only the comparison ignores case; the error quotes the value as it was typed.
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

QString OptionChecks::chromiumMissingError(CommandLineOptions::Engine engine) {
    // The lookup runs only when Chromium was chosen, so the other engine works without it
    // installed.
    if (engine != CommandLineOptions::Engine::Chromium || !ChromiumBrowser::executable().isEmpty())
        return QString();
    return QStringLiteral("--engine chromium: no Chromium found (%1); install the Debian package chromium "
                          "(apt-get install chromium).")
        .arg(ChromiumBrowser::lookedFor());
}

QString OptionChecks::portInUseError(const QString &option, int port) {
    // The probe stops listening when it goes out of scope, which leaves the port free for the real
    // listener.
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHost, quint16(port)))
        return QString();
    return QStringLiteral("--%1: port %2 on 127.0.0.1 is already in use.").arg(option).arg(port);
}
