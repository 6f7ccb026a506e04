#include "core/WebEngineEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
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

// Messages every start prints that tell the developer nothing about the application.
bool isStartupNoise(const QMessageLogContext &context, const QString &message) {
    static const QStringList noise{QStringLiteral("No suitable graphics backend found"),
                                   QStringLiteral("Sandboxing disabled by user.")};
    const QLatin1String category(context.category ? context.category : "");
    return category.startsWith(QLatin1String("qt.webenginecontext")) || noise.contains(message.trimmed()) ||
           message.contains(QLatin1String("You should not use it as a QML type."));
}

QtMessageHandler &toolkitHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

void quietToolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtFatalMsg && type != QtCriticalMsg && isStartupNoise(context, message))
        return;
    toolkitHandler()(type, context, message);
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
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    ensureRuntimeDirectory();
    if (!options.verbose)
        toolkitHandler() = qInstallMessageHandler(quietToolkitMessage);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
}
