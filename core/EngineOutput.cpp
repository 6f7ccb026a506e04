/*
 * Takes over the process's standard error and sorts what arrives there line by line. capture()
 * puts a pipe in place of descriptor 2, tells Log where the real terminal is and starts relay() on
 * a thread. That thread passes each complete line to entryOf(): a recognised line becomes a Log
 * entry, and any other goes to the saved terminal descriptor as the bytes that came in.
 */
#include "core/EngineOutput.h"

#include <QByteArray>
#include <QRegularExpression>

#include <thread>
#include <unistd.h>

void EngineOutput::capture() {
    static bool captured = false;
    int ends[2];
    if (captured || ::pipe(ends) != 0)
        return;
    // Keeps the real terminal reachable, because the dup2 below turns descriptor 2 into the pipe.
    const int terminal = ::dup(STDERR_FILENO);
    if (terminal < 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    captured = true;
    ::close(ends[1]);
    // Until this call Log writes to descriptor 2, now the pipe, so its own lines would come back
    // through relay().
    Log::setTerminal(terminal);
    // Detached: it reads until the process ends.
    std::thread(&EngineOutput::relay, ends[0], terminal).detach();
}

namespace {

// The engine's own trouble (GPU, sandbox, caches) says nothing of the application's pages: verbose only.
Log::Entry engineEntry(Log::Level level, const QString &location, const QString &text) {
    Log::Entry entry;
    entry.origin = Log::Origin::Engine;
    entry.level = level;
    entry.location = location;
    entry.text = text;
    entry.detail = true;
    return entry;
}

} // namespace

std::optional<Log::Entry> EngineOutput::entryOf(const QString &line) {
    static const QRegularExpression engineLine(
        QStringLiteral("^\\[\\d+:\\d+:[\\d/.]+:(ERROR|WARNING|INFO|FATAL|VERBOSE\\d*):([^\\]]+)\\] ?(.*)$"));
    // Written without the engine's prefix when its inspector opens.
    static const QString inspectorListening = QStringLiteral("DevTools listening on ");
    if (line.startsWith(inspectorListening))
        return engineEntry(Log::Level::Info, QStringLiteral("DevTools"), line);
    const QRegularExpressionMatch match = engineLine.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // A line ending in ":WARNING:file.cc(7)] text" gives a Warning with location "file.cc(7)";
    // INFO and the VERBOSE levels become Info.
    const QString level = match.captured(1);
    return engineEntry(level == QLatin1String("ERROR") || level == QLatin1String("FATAL") ? Log::Level::Error
                       : level == QLatin1String("WARNING") ? Log::Level::Warning
                                                           : Log::Level::Info,
                       match.captured(2), match.captured(3));
}

void EngineOutput::relay(int pipe, int terminal) {
    QByteArray pending;
    char buffer[4096];
    for (ssize_t count; (count = ::read(pipe, buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, count);
        // A read can stop in the middle of a line or of a UTF-8 character, so bytes wait in
        // pending until their newline arrives.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray line = pending.left(end + 1);
            if (const auto entry = entryOf(QString::fromUtf8(line.chopped(1))))
                Log::write(*entry);
            else if (::write(terminal, line.constData(), size_t(line.size())) < 0)
                return;
        }
    }
}
