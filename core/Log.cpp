/*
 * Turns log entries into lines and delivers them to the terminal, an optional file and the
 * registered sinks. The shorter write functions and the Qt message handler build an Entry and pass
 * it to write(const Entry &), which renders it first and then delivers it under the lock.
 * Settings, file and sinks live in one LogState behind a single mutex, which the setters take too,
 * so a setting cannot change halfway through an entry.
 */
#include "core/Log.h"

#include <QFile>
#include <QList>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// What all log calls share. Access it through state() and hold the mutex while reading or changing
// a field.
struct LogState {
    // Recursive: a toolkit message raised while an entry is written on the same thread must not hang.
    QRecursiveMutex mutex;
    std::unique_ptr<QFile> file;
    QList<std::pair<int, Log::Sink>> sinks;
    // Only counts up, so the id of a removed sink is not given out again.
    int nextSinkId = 1;
    bool standardError = true;
    int terminal = STDERR_FILENO;
    bool verbose = true;
    // Worked out once, when the first call to state() creates the object. A later setTerminal()
    // does not work it out again; setColour() overrides it.
    bool colour =
        ::isatty(STDERR_FILENO) && qEnvironmentVariableIsEmpty("NO_COLOR") && qgetenv("TERM") != "dumb";
};

// Never destroyed: the toolkit may still log while the process's statics are torn down.
LogState &state() {
    static LogState *instance = new LogState;
    return *instance;
}

QString textOf(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(null)");
    return Log::shortened(value.toString());
}

QLatin1String levelName(Log::Level level) {
    switch (level) {
    case Log::Level::Debug:
        return QLatin1String("debug");
    case Log::Level::Info:
        return QLatin1String("info");
    case Log::Level::Warning:
        return QLatin1String("warning");
    case Log::Level::Error:
        return QLatin1String("error");
    }
    // Reached only by a value outside the enumeration, for instance one made by a cast.
    return QLatin1String("info");
}

// Wraps the line in the ANSI codes for red or yellow. The line must come without its newline, so
// that the colour is reset before the line ends.
QByteArray coloured(const QByteArray &line, Log::Level level) {
    if (level == Log::Level::Error)
        return "\033[31m" + line + "\033[0m";
    if (level == Log::Level::Warning)
        return "\033[33m" + line + "\033[0m";
    return line;
}

Log::Level levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return Log::Level::Debug;
    case QtInfoMsg:
        return Log::Level::Info;
    case QtWarningMsg:
        return Log::Level::Warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return Log::Level::Error;
    }
    return Log::Level::Info;
}

// Messages that tell the developer nothing about the application: the engine's start-up dump,
// harmless notes of an offscreen run, font fallbacks and the toolkit's debug chatter.
bool isToolkitNoise(QtMsgType type, QLatin1String category, const QString &message) {
    // Comes first so that a critical or fatal message is not hidden, whatever its category or
    // wording.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        return false;
    static const QStringList noise{QStringLiteral("No suitable graphics backend found"),
                                   QStringLiteral("Sandboxing disabled by user.")};
    // Noise is only marked as detail: a verbose terminal, the file and the sinks still receive it.
    return type == QtDebugMsg || category.startsWith(QLatin1String("qt.webenginecontext")) ||
           category.startsWith(QLatin1String("qt.text.font")) ||
           category.startsWith(QLatin1String("qt.qpa.fonts")) || noise.contains(message.trimmed()) ||
           message.contains(QLatin1String("You should not use it as a QML type.")) ||
           message.trimmed().startsWith(QLatin1String("QFont")) ||
           message.trimmed().startsWith(QLatin1String("OpenType support missing"));
}

// Information the toolkit raises as a warning.
bool isToolkitInformation(const QString &message) {
    return message.startsWith(QLatin1String("Remote debugging server started successfully"));
}

void toolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // Qt can leave the category null, which is then treated as its usual "default". That name says
    // nothing about the source, so it is not used as a location.
    const QLatin1String category(context.category ? context.category : "default");
    Log::Entry entry;
    entry.origin = Log::Origin::Toolkit;
    entry.level = isToolkitInformation(message) ? Log::Level::Info : levelOf(type);
    entry.text = message;
    if (category != QLatin1String("default"))
        entry.location = category;
    // Judged by the type Qt gave, not by the level that may have been lowered to Info above.
    entry.detail = isToolkitNoise(type, category, message);
    Log::write(entry);
}

void writeAll(int descriptor, const QByteArray &bytes) {
    // The write below bypasses stdio, so text still buffered in stderr is sent ahead of it.
    std::fflush(stderr);
    for (qsizetype done = 0; done < bytes.size();) {
        // One write may accept only part of the bytes, so the loop goes on from where it stopped.
        // On an error the rest is dropped.
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return;
        done += written;
    }
}

} // namespace

// Ignores the standardError and verbose settings and adds no newline. It takes the lock so that
// the text does not land in the middle of an entry.
void Log::writeToTerminal(const QByteArray &text) {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    writeAll(s.terminal, text);
}

void Log::write(const QString &line) {
    Entry entry;
    entry.text = line;
    write(entry);
}

void Log::writeDetail(const QString &line) {
    Entry entry;
    entry.text = line;
    entry.detail = true;
    write(entry);
}

void Log::write(const Entry &entry) {
    // Rendered once, before the lock is taken; the file and the sinks get this line without colour
    // codes.
    const QString line = render(entry);
    const QByteArray bytes = line.toUtf8();
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.standardError && (s.verbose || !entry.detail)) {
        const QByteArray shown = (s.colour ? coloured(bytes, entry.level) : bytes) + '\n';
        writeAll(s.terminal, shown);
    }
    if (s.file) {
        s.file->write(bytes + '\n');
        // Flushed after each entry, so that a line is handed to the system even if the process
        // ends abruptly.
        s.file->flush();
    }
    const auto sinks = s.sinks; // a sink may remove itself
    // Sinks run with the lock held, so a slow one delays logging on other threads. In return, once
    // removeSink() has returned on another thread, that sink is no longer running.
    for (const auto &[id, sink] : sinks)
        sink(entry, line);
}

// A page warning from demo/page.js:12 reads "[page warning demo/page.js:12] text", while page
// lines of lower levels carry only "[page]". An unknown location leaves no gap. Only toolkit and
// engine texts are shortened here.
QString Log::render(const Entry &entry) {
    switch (entry.origin) {
    case Origin::Container:
        return entry.text;
    case Origin::Page: {
        const bool marked = entry.level == Level::Warning || entry.level == Level::Error;
        if (!marked)
            return QStringLiteral("[page] ") + entry.text;
        const QString where = entry.location.isEmpty() ? QString() : QLatin1Char(' ') + entry.location;
        return QStringLiteral("[page %1%2] ").arg(levelName(entry.level), where) + entry.text;
    }
    case Origin::Toolkit:
    case Origin::Engine: {
        const QString where = entry.location.isEmpty() ? QString() : QLatin1Char(' ') + entry.location;
        const QLatin1String source(entry.origin == Origin::Toolkit ? "qt" : "engine");
        // Both the level and the location go into one arg() call, and the text is added
        // afterwards, so a "%1" inside any of them is not taken for a placeholder.
        return QStringLiteral("[%1 %2%3] ").arg(source, levelName(entry.level), where) +
               shortened(entry.text);
    }
    }
    return entry.text;
}

// A text of 2500 characters with the default limit gives its first 2000 followed by "… (2500
// characters)". The limit applies to the part kept, not to the result with its note.
QString Log::shortened(const QString &text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    return text.left(limit) + QStringLiteral("… (%1 characters)").arg(text.size());
}

QString Log::format(const QString &pattern, const QVariantList &values) {
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype next = 0;
    // Past the end of the list, value() gives an invalid QVariant, so a missing value prints as
    // (null) for %@ and as 0 for %d. Surplus values are ignored.
    auto take = [&]() -> QVariant { return values.value(next++); };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A percent sign at the very end has nothing to select and is printed as it is.
        if (c != u'%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const QStringView rest = QStringView(pattern).mid(i + 1);
        if (rest.startsWith(u'@')) {
            out += textOf(take());
            i += 1;
        } else if (rest.startsWith(u"ld")) {
            out += QString::number(take().toLongLong());
            // Skips the letters after the percent sign; the loop's own increment then steps past
            // the last of them.
            i += 2;
        } else if (rest.startsWith(u'd')) {
            out += QString::number(take().toLongLong());
            i += 1;
        } else if (rest.startsWith(u'f')) {
            out += QString::number(take().toDouble(), 'f', 6);
            i += 1;
        } else if (rest.startsWith(u'%')) {
            out += u'%';
            i += 1;
        } else {
            // An unknown form such as %x prints its percent sign and consumes no value; the x
            // follows as ordinary text.
            out += c;
        }
    }
    return out;
}

// The new file is opened before the old one is replaced, so on failure logging continues to the
// old one. Existing content is kept and added to.
bool Log::setFile(const QString &path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.file = std::move(file);
    return true;
}

void Log::setStandardError(bool enabled) {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.standardError = enabled;
}

// The descriptor stays the caller's: Log writes to it but does not close it, so it must remain
// open.
void Log::setTerminal(int descriptor) {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.terminal = descriptor;
}

void Log::setVerbose(bool verbose) {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.verbose = verbose;
}

void Log::setColour(bool colour) {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.colour = colour;
}

void Log::captureToolkitMessages() {
    // Takes the place of Qt's own handler, so these messages no longer print by themselves and
    // reach the terminal only through write().
    qInstallMessageHandler(toolkitMessage);
}

int Log::addSink(Sink sink) {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    const int id = s.nextSinkId++;
    s.sinks.append({id, std::move(sink)});
    return id;
}

void Log::removeSink(int id) {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    // An unknown or already removed id changes nothing.
    s.sinks.removeIf([id](const auto &pair) { return pair.first == id; });
}
