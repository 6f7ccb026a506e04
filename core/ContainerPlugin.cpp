/*
 * Links a plugin to its page through weak pointers and carries its results and scripts there,
 * dropping them once the page is gone. Shared ownership keeps the plugin alive for work queued or
 * running elsewhere, so it must be held by a shared pointer before it sends from another thread or
 * runs a background task.
 */
#include "core/ContainerPlugin.h"

#include "core/CommandBridge.h"
#include "core/ContainerViewController.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

WebView *ContainerPlugin::webView() const {
    return webView_;
}

ContainerViewController *ContainerPlugin::viewController() const {
    return viewController_;
}

CommandBridge *ContainerPlugin::bridge() const {
    return bridge_;
}

void ContainerPlugin::attach(WebView *webView, ContainerViewController *viewController,
                             CommandBridge *bridge) {
    webView_ = webView;
    viewController_ = viewController;
    bridge_ = bridge;
}

void ContainerPlugin::detach() {
    webView_ = nullptr;
    viewController_ = nullptr;
    bridge_ = nullptr;
}

void ContainerPlugin::sendResult(const PluginResult &result, const QString &callbackId) {
    if (QThread::currentThread() != thread()) {
        // The plugin lives on the main thread; its bridge is only read there.
        QMetaObject::invokeMethod(
            this, [self = shared_from_this(), result, callbackId] { self->sendResult(result, callbackId); },
            Qt::QueuedConnection);
        return;
    }
    // Checked on delivery, so a result queued before detach() is dropped if it arrives after it.
    if (bridge_)
        bridge_->sendResult(result, callbackId);
}

void ContainerPlugin::evaluateScript(const QString &script, WebView::ScriptCallback callback) {
    // Without a page the callback is not called either.
    if (webView_)
        webView_->evaluateScript(script, std::move(callback));
}

void ContainerPlugin::runBackground(std::function<void()> task) {
    QThreadPool::globalInstance()->start([self = shared_from_this(), task = std::move(task)] { task(); });
}
