/*
 * Takes batches from the page, runs their commands one after another on the plugins, and gathers
 * the results as JSON text. Results sent while the queue runs go back as the reply of runBatch;
 * later ones are collected and delivered by a timer on the next turn of the event loop. Both ways
 * empty the same pending list, so a result goes out once. The executing flag tells the two cases
 * apart.
 */
#include "core/CommandBridge.h"

#include "core/CommandBatch.h"
#include "core/CommandTrace.h"
#include "core/ContainerPlugin.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/PluginRegistry.h"
#include "core/WebView.h"

#include <QTimer>

namespace {

// [callbackId, status, message, keep]
QString resultEntry(const QString &callbackId, const PluginResult &result, const QString &message) {
    const QString id = JsonText::quote(callbackId);
    const QString status = QString::number(int(result.status()));
    QString entry;
    // Six covers the two brackets, the three commas and the keep digit. The message is JSON
    // already and goes in unquoted.
    entry.reserve(id.size() + status.size() + message.size() + 6);
    entry.append(QLatin1Char('['))
        .append(id)
        .append(QLatin1Char(','))
        .append(status)
        .append(QLatin1Char(','));
    entry.append(message).append(QLatin1Char(',')).append(QLatin1Char(result.keepCallback() ? '1' : '0'));
    return entry.append(QLatin1Char(']'));
}

} // namespace

CommandBridge::CommandBridge(WebView *webView, PluginLookup lookup, QObject *parent)
    : QObject(parent), webView_(webView), lookup_(std::move(lookup)) {}

QString CommandBridge::runBatch(const QString &batch) {
    for (PluginCommand &command : CommandBatch::parse(batch))
        queue_.push_back(std::move(command));
    runQueue();
    // A batch that arrives inside a running command gets an empty reply: its commands are still
    // queued, and their results leave with the outer batch.
    return executing_ ? QString() : takePendingResults();
}

void CommandBridge::runQueue() {
    if (executing_)
        return; // a batch from inside a running command waits for that command
    executing_ = true;
    while (!queue_.empty()) {
        // Moved out and removed before it runs, because the command may bring in another batch or
        // a reset, and both change the queue.
        const PluginCommand command = std::move(queue_.front());
        queue_.pop_front();
        execute(command);
    }
    executing_ = false;
}

void CommandBridge::execute(const PluginCommand &command) {
    if (CommandTrace *trace = CommandTrace::active())
        trace->called(this, webView_ ? webView_->url().toString() : QString(), command);
    ContainerPlugin *plugin = lookup_(command.service);
    if (!plugin) {
        answerUnrouted(command, PluginResult::CLASS_NOT_FOUND,
                       QStringLiteral("No plugin class for service '%1'").arg(command.service));
        return;
    }
    const PluginRegistry::Invoker *run = PluginRegistry::instance().action(*plugin, command.action);
    if (!run) {
        Log::print(QStringLiteral("ERROR: Method '%@' not defined in Plugin '%@'"),
                   {command.action + QLatin1Char(':'), command.service});
        answerUnrouted(
            command, PluginResult::INVALID_ACTION,
            QStringLiteral("Method '%1:' not defined in Plugin '%2'").arg(command.action, command.service));
        return;
    }
    (*run)(*plugin, command);
}

void CommandBridge::answerUnrouted(const PluginCommand &command, PluginResult::Status status,
                                   const QString &text) {
    // A command from the plain callback form gets no answer here.
    if (command.awaitsAnswer)
        sendResult(PluginResult::withStatus(status, text), command.callbackId);
}

void CommandBridge::sendResult(const PluginResult &result, const QString &callbackId) {
    if (callbackId.isEmpty() || callbackId == QLatin1String("INVALID"))
        return;
    const QString message = result.encodedMessage();
    if (CommandTrace *trace = CommandTrace::active())
        trace->answered(this, callbackId, result, message);
    pendingResults_ << resultEntry(callbackId, result, message);
    // While a batch runs, its reply will carry the result, so no timer is needed.
    if (!executing_)
        scheduleFlush();
}

void CommandBridge::scheduleFlush() {
    if (flushScheduled_)
        return;
    flushScheduled_ = true;
    QTimer::singleShot(0, this, &CommandBridge::flush);
}

void CommandBridge::flush() {
    // Cleared before the delivery, so that a result sent during it can schedule a flush of its
    // own. If a batch reply has taken the results meanwhile, there is nothing left to deliver.
    flushScheduled_ = false;
    const QString results = takePendingResults();
    if (!results.isEmpty() && webView_)
        webView_->deliverResults(results);
}

// Messages can be megabytes long (a whole file's text, a large map): each is copied once into its
// entry and once into the text handed to the page.
QString CommandBridge::takePendingResults() {
    if (pendingResults_.isEmpty())
        return QString();
    // n entries need n - 1 commas and two brackets, so n + 1 characters: two entries of 20 and 30
    // make 53.
    qsizetype length = 1 + pendingResults_.size();
    for (const QString &entry : std::as_const(pendingResults_))
        length += entry.size();
    QString text;
    text.reserve(length);
    for (const QString &entry : std::as_const(pendingResults_))
        text.append(text.isEmpty() ? QLatin1Char('[') : QLatin1Char(',')).append(entry);
    text.append(QLatin1Char(']'));
    pendingResults_.clear();
    return text;
}

// A flush already scheduled is left to run and finds the list empty unless new results have come.
// A command that is running goes on, but those queued behind it are dropped.
void CommandBridge::reset() {
    queue_.clear();
    pendingResults_.clear();
}
