#include "core/WebEngineEnvironment.h"

#include "core/EngineOutput.h"
#include "core/Log.h"
#include "core/WwwOrigin.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <algorithm>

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

// Adds a switch unless the flags given in the environment name it already.
void addSwitch(QByteArray &flags, const QByteArray &name, const QByteArray &value = {}) {
    if (!flags.contains(name))
        flags += ' ' + name + (value.isEmpty() ? QByteArray() : '=' + value);
}

// The engine reads one --blink-settings only: ours go into the one given in the environment, whose
// own settings win.
void mergeBlinkSettings(QByteArray &flags, const QByteArrayList &ours) {
    static const QByteArray name = "--blink-settings=";
    QByteArrayList words = flags.split(' ');
    QByteArrayList settings;
    for (auto word = words.begin(); word != words.end();) {
        if (word->startsWith(name)) {
            settings += word->mid(name.size()).split(',');
            word = words.erase(word);
        } else {
            ++word;
        }
    }
    for (const QByteArray &setting : ours) {
        const QByteArray key = setting.left(setting.indexOf('=') + 1);
        if (std::none_of(settings.cbegin(), settings.cend(),
                         [&key](const QByteArray &given) { return given.startsWith(key); }))
            settings += setting;
    }
    words += name + settings.join(',');
    flags = words.join(' ');
}

} // namespace

QByteArray WebEngineEnvironment::withDeviceFlags(QByteArray flags) {
    // A touch screen, as on the simulated device: touch events, (pointer: coarse), (hover: none).
    addSwitch(flags, "--touch-events", "enabled");
    // A phone's layout: <meta name="viewport"> is read (scroll bars: the view's showScrollBars).
    addSwitch(flags, "--enable-viewport");
    mergeBlinkSettings(flags, {"primaryPointerType=2", "availablePointerTypes=2", "primaryHoverType=1",
                               "availableHoverTypes=1", "textAutosizingEnabled=false"});
    return flags;
}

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
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        addSwitch(flags, "--disable-gpu");
    // Renderers are forked from the one zygote; the engine's second zygote, for helper processes
    // that run in the container's process here anyway, would cost a process of its own (about 9 MB).
    addSwitch(flags, "--no-unsandboxed-zygote");
    // Each renderer would otherwise copy the script engine's built-in code (about 1.4 MB) next to its
    // compiled code, for slightly shorter calls into it; shared from the library instead.
    addSwitch(flags, "--js-flags", "--no-short-builtin-calls");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", withDeviceFlags(flags).trimmed());
    ensureRuntimeDirectory();
    Log::setVerbose(options.verbose);
    if (options.captureEngineOutput)
        EngineOutput::capture();
    Log::captureToolkitMessages();
    WwwOrigin::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
}
