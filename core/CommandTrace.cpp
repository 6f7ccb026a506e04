/*
 * Turns plugin commands and their answers into Chrome trace events, appended to a JSON array on
 * disk. A command that can be answered waits in a hash under its bridge and callback id until an
 * answer finds it there; one without a usable callback is written at once. Times come from one
 * clock started with the trace, and each bridge gets its own thread number, so a viewer shows each
 * page as a row. Ending the trace writes what still waits and closes the array.
 */
#include "core/CommandTrace.h"

#include "core/JsonText.h"

#include <QCoreApplication>

namespace {

// The length of the text in UTF-8, without encoding it.
qint64 utf8Length(QStringView text) {
    // Sums the bytes per character: "aé€" followed by an emoji gives 1 + 2 + 3 + 4 = 10. The emoji
    // is a surrogate pair, so it takes two steps of the index; a surrogate without its partner
    // counts as three.
    qint64 length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80)
            length += 1;
        else if (c < 0x800)
            length += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                 QChar::isLowSurrogate(text.at(i + 1).unicode()))
            length += 4, ++i;
        else
            length += 3;
    }
    return length;
}

// A value that cannot be written as JSON counts as 0 bytes.
qint64 jsonLength(const QVariant &value) {
    return utf8Length(JsonText::write(value).value_or(QString()));
}

constexpr int flushIntervalMs = 250;

QLatin1String boolText(bool value) {
    return value ? QLatin1String("true") : QLatin1String("false");
}

} // namespace

bool CommandTrace::start(const QString &path) {
    // The old trace ends before the new file is opened, so a failed start leaves tracing off, even
    // if it was on before.
    stop();
    std::unique_ptr<CommandTrace> trace(new CommandTrace);
    trace->file_.setFileName(path);
    if (!trace->file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    trace->file_.write("[\n");
    trace->file_.flush();
    trace->process_ = QString::number(QCoreApplication::applicationPid());
    // Single-shot, and started only when idle, so a steady stream cannot keep postponing it:
    // events at 0, 100 and 200 ms all go out at about 250 ms.
    trace->flush_.setSingleShot(true);
    trace->flush_.setInterval(flushIntervalMs);
    QObject::connect(&trace->flush_, &QTimer::timeout, [file = &trace->file_] { file->flush(); });
    trace->clock_.start();
    active_ = trace.release();
    return true;
}

void CommandTrace::stop() {
    delete active_;
    active_ = nullptr;
}

CommandTrace::~CommandTrace() {
    close();
}

// The bridge pointer serves only as a key and is never dereferenced. The braces evaluate in order,
// so the arguments are measured before the start time is taken and their measuring does not count
// in the duration.
void CommandTrace::called(const void *bridge, const QString &page, const PluginCommand &command) {
    Call call{page,        command.service, command.action, jsonLength(command.arguments),
              nowMicros(), threadOf(bridge)};
    if (command.callbackId.isEmpty() || command.callbackId == QLatin1String("INVALID"))
        writeInstant(call, QString(), QStringLiteral("no callback"));
    else
        waiting_.insert({bridge, command.callbackId}, call);
}

void CommandTrace::answered(const void *bridge, const QString &callbackId, const PluginResult &result,
                            QStringView encodedMessage) {
    // Not found means the command had no callback, was already finally answered or began before
    // this trace; nothing is written then.
    const auto it = waiting_.constFind({bridge, callbackId});
    if (it == waiting_.constEnd())
        return;
    // A copy, because erasing the entry below would leave a reference dangling.
    const Call call = *it;
    // A kept callback stays in the hash, so each later answer gets an event from the same start: a
    // call at 1000 µs answered at 1400 and 2500 gives durations of 400 and 1500.
    if (!result.keepCallback())
        waiting_.erase(it);
    writeEvent(commandEvent(
        call, 'X', QStringLiteral(",\"dur\":") + QString::number(nowMicros() - call.startMicros),
        QStringLiteral(",\"callbackId\":") + JsonText::quote(callbackId) + QStringLiteral(",\"status\":") +
            JsonText::quote(PluginResult::statusText(result.status())) + QStringLiteral(",\"statusCode\":") +
            QString::number(int(result.status())) + QStringLiteral(",\"keepCallback\":") +
            boolText(result.keepCallback()) + QStringLiteral(",\"answerBytes\":") +
            QString::number(utf8Length(encodedMessage))));
}

// One event of a command: its fields after "tid" and its arguments after the page's and the size's.
QString CommandTrace::commandEvent(const Call &call, char phase, const QString &fields,
                                   const QString &args) const {
    // Both extra texts must be empty or begin with a comma, since they are pasted in after a
    // complete field. Times are in microseconds, the unit of the trace format.
    return QStringLiteral("{\"name\":") + JsonText::quote(call.service + u'.' + call.action) +
           QStringLiteral(",\"cat\":\"command\",\"ph\":\"") + QLatin1Char(phase) +
           QStringLiteral("\",\"ts\":") + QString::number(call.startMicros) + QStringLiteral(",\"pid\":") +
           process_ + QStringLiteral(",\"tid\":") + QString::number(call.thread) + fields +
           QStringLiteral(",\"args\":{\"page\":") + JsonText::quote(call.page) +
           QStringLiteral(",\"argumentsBytes\":") + QString::number(call.argumentsSize) + args +
           QStringLiteral("}}");
}

void CommandTrace::writeInstant(const Call &call, const QString &callbackId, const QString &status) {
    writeEvent(
        commandEvent(call, 'i', QStringLiteral(",\"s\":\"t\""),
                     QStringLiteral(",\"callbackId\":") +
                         (callbackId.isEmpty() ? QStringLiteral("null") : JsonText::quote(callbackId)) +
                         QStringLiteral(",\"status\":") + JsonText::quote(status)));
}

int CommandTrace::threadOf(const void *bridge) {
    if (const auto it = threads_.constFind(bridge); it != threads_.constEnd())
        return *it;
    // Numbers count up from 1 in order of first use. The naming event goes out here, before the
    // first event that uses the number.
    const int thread = int(threads_.size()) + 1;
    threads_.insert(bridge, thread);
    writeEvent(
        QStringLiteral(
            "{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":%1,\"tid\":%2,\"args\":{\"name\":\"page %2\"}}")
            .arg(process_)
            .arg(thread));
    return thread;
}

// Written at once; handed to the system at most every flushIntervalMs, so that a stream of commands
// does not cost a system call each.
void CommandTrace::writeEvent(const QString &event) {
    // The comma goes before an event rather than after it, so the array never ends in one.
    if (!firstEvent_)
        file_.write(",\n");
    firstEvent_ = false;
    file_.write(event.toUtf8());
    if (!flush_.isActive())
        flush_.start();
}

// Commands still waiting have had no answer by the end: they show as instant events.
void CommandTrace::close() {
    // Nothing is written for a trace whose file never opened, or on a second call.
    if (!file_.isOpen())
        return;
    for (auto it = waiting_.constBegin(); it != waiting_.constEnd(); ++it)
        writeInstant(*it, it.key().second, QStringLiteral("unanswered"));
    waiting_.clear();
    file_.write("\n]\n");
    file_.close();
}
