#include "core/WebEngineEnvironment.h"

#include "core/Log.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void ensureRuntimeDirectory() {
    const QByteArray current = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!current.isEmpty() && ::stat(current.constData(), &info) == 0 && (info.st_mode & 0777) == 0700 &&
        info.st_uid == ::geteuid())
        return;
    const QByteArray dir =
        QDir::tempPath().toLocal8Bit() + "/lumo-runtime-" + QByteArray::number(::geteuid());
    ::mkdir(dir.constData(), 0700);
    ::chmod(dir.constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", dir);
}

} // namespace

void WebEngineEnvironment::prepare(const Options &options) {
    if (options.headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's sandbox cannot run for the root user; everywhere else it stays on.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (options.remoteDebuggingPort > 0)
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING",
                "127.0.0.1:" + QByteArray::number(options.remoteDebuggingPort));
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && !flags.contains("--disable-gpu"))
        flags += " --disable-gpu";
    // Renderers are forked from the one zygote; the engine's second zygote, for helper processes
    // that run in the container's process here anyway, would cost a process of its own (about 9 MB).
    if (!flags.contains("--no-unsandboxed-zygote"))
        flags += " --no-unsandboxed-zygote";
    // Pages see a touch screen, as on the simulated device: touch events and (pointer: coarse).
    if (!flags.contains("--touch-events"))
        flags += " --touch-events=enabled";
    if (!flags.contains("--blink-settings"))
        flags += " --blink-settings=primaryPointerType=2,availablePointerTypes=2,primaryHoverType=1,"
                 "availableHoverTypes=1";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    ensureRuntimeDirectory();
    Log::setVerbose(options.verbose);
    Log::captureToolkitMessages();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
}
