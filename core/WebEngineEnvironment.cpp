/*
 * Sets the environment variables, logging, URL scheme and application attribute that the web
 * engine depends on, then initializes it. The order matters: the engine reads its variables as it
 * starts, and Qt requires custom schemes and shared OpenGL contexts to be set up before the
 * application object exists.
 */
#include "core/WebEngineEnvironment.h"

#include "core/EngineFlags.h"
#include "core/EngineOutput.h"
#include "core/Log.h"
#include "core/WwwOrigin.h"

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
    // An existing directory is kept only if its mode is exactly 0700 and the current user owns it;
    // one with mode 0755 is replaced.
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
    // Flags already in the environment are passed in, not lost. The platform is read back from its
    // variable, so "offscreen" set by the caller counts just like the headless option, which must
    // therefore be applied first.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            EngineFlags::forContainer(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                      qgetenv("QT_QPA_PLATFORM") == "offscreen"));
    ensureRuntimeDirectory();
    Log::setVerbose(options.verbose);
    if (options.captureEngineOutput)
        EngineOutput::capture();
    Log::captureToolkitMessages();
    WwwOrigin::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
}
