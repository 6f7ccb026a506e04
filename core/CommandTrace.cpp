#include "core/CommandTrace.h"

#include "core/JsonText.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace {

qint64 jsonSize(const QVariant &value) {
    return JsonText::write(value).value_or(QString()).toUtf8().size();
}

} // namespace

bool CommandTrace::start(const QString &path) {
    stop();
    std::unique_ptr<CommandTrace> trace(new CommandTrace);
    trace->file_.setFileName(path);
    if (!trace->file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    trace->file_.write("[\n");
    trace->file_.flush();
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

void CommandTrace::called(const void *bridge, const QString &page, const PluginCommand &command) {
    Call call{page,        command.service, command.action, jsonSize(command.arguments),
              nowMicros(), threadOf(bridge)};
    if (command.callbackId.isEmpty() || command.callbackId == QLatin1String("INVALID"))
        writeInstant(call, QString(), QStringLiteral("no callback"));
    else
        waiting_.insert({bridge, command.callbackId}, call);
}

void CommandTrace::answered(const void *bridge, const QString &callbackId, const PluginResult &result) {
    const auto it = waiting_.constFind({bridge, callbackId});
    if (it == waiting_.constEnd())
        return;
    const Call call = *it;
    if (!result.keepCallback())
        waiting_.erase(it);
    QVariantMap event = eventOf(call, "X");
    event.insert("dur", nowMicros() - call.startMicros);
    QVariantMap args = event.value("args").toMap();
    args.insert("callbackId", callbackId);
    args.insert("status", PluginResult::statusText(result.status()));
    args.insert("statusCode", int(result.status()));
    args.insert("keepCallback", result.keepCallback());
    args.insert("answerBytes", result.encodedMessage().toUtf8().size());
    event.insert("args", args);
    writeEvent(event);
}

QVariantMap CommandTrace::eventOf(const Call &call, const char *phase) {
    return {{"name", QString(call.service + u'.' + call.action)},
            {"cat", "command"},
            {"ph", phase},
            {"ts", call.startMicros},
            {"pid", QCoreApplication::applicationPid()},
            {"tid", call.thread},
            {"args", QVariantMap{{"page", call.page}, {"argumentsBytes", call.argumentsSize}}}};
}

void CommandTrace::writeInstant(const Call &call, const QString &callbackId, const QString &status) {
    QVariantMap event = eventOf(call, "i");
    event.insert("s", "t");
    QVariantMap args = event.value("args").toMap();
    args.insert("callbackId", callbackId.isEmpty() ? QVariant() : QVariant(callbackId));
    args.insert("status", status);
    event.insert("args", args);
    writeEvent(event);
}

int CommandTrace::threadOf(const void *bridge) {
    if (const auto it = threads_.constFind(bridge); it != threads_.constEnd())
        return *it;
    const int thread = int(threads_.size()) + 1;
    threads_.insert(bridge, thread);
    writeEvent({{"name", "thread_name"},
                {"ph", "M"},
                {"pid", QCoreApplication::applicationPid()},
                {"tid", thread},
                {"args", QVariantMap{{"name", QStringLiteral("page %1").arg(thread)}}}});
    return thread;
}

void CommandTrace::writeEvent(const QVariantMap &event) {
    if (!firstEvent_)
        file_.write(",\n");
    firstEvent_ = false;
    file_.write(JsonText::write(event).value_or(QString()).toUtf8());
    file_.flush();
}

// Commands still waiting have had no answer by the end: they show as instant events.
void CommandTrace::close() {
    if (!file_.isOpen())
        return;
    for (auto it = waiting_.constBegin(); it != waiting_.constEnd(); ++it)
        writeInstant(*it, it.key().second, QStringLiteral("unanswered"));
    waiting_.clear();
    file_.write("\n]\n");
    file_.close();
}
