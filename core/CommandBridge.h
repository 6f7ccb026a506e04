#pragma once

#include "core/PluginCommand.h"
#include "core/PluginResult.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>

class ContainerPlugin;
class WebView;

// One page's end of the bridge. Commands run one at a time in queue order on the main thread.
// Results are delivered in order: those sent while a batch runs go back as the batch's reply;
// later ones are gathered into one script run per event-loop turn.
class CommandBridge : public QObject {
    Q_OBJECT
public:
    // Finds or makes the page's plugin for a service; null (and logged) when there is none.
    using PluginLookup = std::function<ContainerPlugin *(const QString &service)>;

    CommandBridge(WebView *webView, PluginLookup lookup, QObject *parent = nullptr);

    // Runs a batch from the page; returns the JSON text of the results ready by then, or "".
    QString runBatch(const QString &batch);
    // Delivers a result to the page's callbacks. Main thread; plugins call their own sendResult,
    // which may be called from any thread.
    void sendResult(const PluginResult &result, const QString &callbackId);
    // A new document is loading: its predecessor's queued commands and results are forgotten.
    void reset();

private:
    void runQueue();
    void execute(const PluginCommand &command);
    // Only a page waiting on a Promise hears that its command reached no plugin or no action.
    void answerUnrouted(const PluginCommand &command, PluginResult::Status status, const QString &text);
    void scheduleFlush();
    void flush();
    QString takePendingResults();

    QPointer<WebView> webView_;
    PluginLookup lookup_;
    std::deque<PluginCommand> queue_;
    QStringList pendingResults_;
    bool executing_ = false;
    bool flushScheduled_ = false;
};
