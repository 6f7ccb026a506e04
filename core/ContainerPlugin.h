#pragma once

#include "core/PluginResult.h"
#include "core/WebView.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CommandBridge;
class ContainerViewController;

// The base of every plugin. A plugin belongs to one page: the bridge attaches it to that page's
// web view, view controller and bridge (all weak), and detaches it when the page goes. Pending
// work keeps a plugin alive through shared ownership; whatever it sends after its page has gone
// reaches no page.
//
// An action is an operation named as the action, taking one `const PluginCommand &`, listed in the
// class's entry of the plugin inventory (PluginRegistry).
class ContainerPlugin : public QObject, public std::enable_shared_from_this<ContainerPlugin> {
    Q_OBJECT
public:
    template <typename T> static std::shared_ptr<ContainerPlugin> create() {
        return std::shared_ptr<ContainerPlugin>(new T,
                                                [](ContainerPlugin *plugin) { plugin->deleteLater(); });
    }

    WebView *webView() const;
    ContainerViewController *viewController() const;
    CommandBridge *bridge() const;

    void attach(WebView *webView, ContainerViewController *viewController, CommandBridge *bridge);
    void detach();

    // Called once, right after the plugin was made and attached.
    virtual void onInitialize() {}
    // Called when the plugin's page starts loading a new document.
    virtual void onReset() {}

    // Delivers a result to the page's callbacks; callable from any thread.
    void sendResult(const PluginResult &result, const QString &callbackId);
    // Runs a script in the plugin's own page; nothing happens when the page has gone.
    void evaluateScript(const QString &script, WebView::ScriptCallback callback = {});
    // Runs the task on the shared background pool; the plugin stays alive until it has run.
    void runBackground(std::function<void()> task);

protected:
    ContainerPlugin() = default;

private:
    QPointer<WebView> webView_;
    QPointer<ContainerViewController> viewController_;
    QPointer<CommandBridge> bridge_;
};
