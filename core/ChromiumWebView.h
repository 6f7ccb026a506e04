#pragma once

#include "core/ChromiumConsole.h"
#include "core/ChromiumDialogs.h"
#include "core/ChromiumNewWindows.h"
#include "core/ChromiumPageSession.h"
#include "core/ChromiumPageSurface.h"
#include "core/ChromiumPageTitle.h"
#include "core/ChromiumRequestInterceptor.h"
#include "core/WebView.h"
#include "platform/chromium/DevToolsClient.h"

#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QTimer>

#include <vector>

// A page's web view on the run's Chromium: one page target, attached in one session over the pipe
// (ChromiumPageSession).
// Command batches come through a binding (Runtime.addBinding), and each batch's answer goes back in one
// Runtime.evaluate; the bridge script runs at document creation; paused requests go to a
// ChromiumRequestInterceptor, console events to ChromiumConsole, dialogs to ChromiumDialogs, windows
// it opens to ChromiumNewWindows, its title to ChromiumPageTitle; the device is emulated; the page is drawn
// and given input on the screen by ChromiumPageSurface. A browser started again makes the page anew.
class ChromiumWebView : public WebView {
    Q_OBJECT
public:
    // The function of the page-side bridge that takes results.
    static constexpr char deliverFunction[] = "__lumoDeliver";

    explicit ChromiumWebView(DevToolsClient &client);

    QQuickItem *item() override { return surface_.item(); }
    void load(const QUrl &url) override;
    void loadHtml(const QString &html, const QUrl &baseUrl) override;
    void reload() override;
    QUrl url() const override { return url_; }
    QString title() const override { return title_.text(); }
    LoadState loadState() const override;
    bool goBackInHistory() override;
    QString devtoolsTargetId() const override { return session_.targetId(); }
    void evaluateScript(const QString &script, ScriptCallback callback = {}) override;
    void deliverResults(const QString &results) override;

private:
    void restore();
    void command(const QString &method, const QJsonObject &params = {}, DevToolsClient::Reply reply = {});
    void emulateAgain(const QString &targetId);
    void eventReceived(const QString &sessionId, const QString &method, const QJsonObject &params);
    void contextCreated(const QJsonObject &context);
    void bindingCalled(const QJsonObject &params);
    void tellConsole(const ChromiumConsole::Message &message);
    void frameNavigated(const QJsonObject &frame);
    void loadEventFired();
    void navigationRefused(const QUrl &url);
    void navigate(const QUrl &url);
    void finishLoad(bool ok, const QString &errorText);
    void readHistory();
    bool reportsLoads() const;

    DevToolsClient &client_;
    // First made, last gone: the parts below send their commands through it.
    ChromiumPageSession session_;
    ChromiumRequestInterceptor interceptor_;
    ChromiumPageSurface surface_;
    ChromiumDialogs dialogs_;
    ChromiumNewWindows newWindows_;
    QUrl url_;
    ChromiumPageTitle title_;
    bool loading_ = false;
    bool loaded_ = false;
    // Counts navigations, so that the answer to one replaced by another finishes nothing.
    int navigation_ = 0;
    // The main frame's execution contexts of the page's own world: only they reach the bridge.
    QSet<int> mainContexts_;
    QTimer loadTimeout_;
    // The previous entry of the page's history, read after each load.
    int previousEntryId_ = -1;
};
