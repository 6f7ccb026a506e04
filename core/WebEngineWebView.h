#pragma once

#include "core/WebView.h"
#include "platform/views/AlertView.h"

#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <functional>

class BridgeEndpoint;

// A page's web view on QtWebEngine (Qt Quick). The bridge script is injected into the main frame
// at document creation; command batches arrive over a web channel.
class WebEngineWebView : public WebView {
    Q_OBJECT
public:
    WebEngineWebView();
    ~WebEngineWebView() override;

    QQuickItem *item() override { return item_; }
    void load(const QUrl &url) override;
    void loadHtml(const QString &html, const QUrl &baseUrl) override;
    void reload() override;
    QUrl url() const override;
    QString title() const override;
    LoadState loadState() const override;
    bool goBackInHistory() override;
    void evaluateScript(const QString &script, ScriptCallback callback = {}) override;
    void deliverResults(const QString &results) override;

    // Called by the view's QML.
    Q_INVOKABLE bool allowsNavigationRequest(const QUrl &url) const { return allowsNavigation(url); }
    Q_INVOKABLE void reportLoading(int status, const QUrl &url, const QString &errorText, int errorDomain,
                                   int errorCode);
    Q_INVOKABLE void reportConsoleMessage(int level, const QString &message, int lineNumber,
                                          const QString &sourceId);
    Q_INVOKABLE void reportRenderProcessTerminated(int status, int exitCode);
    // A page's alert, confirm or prompt (kind: "alert", "confirm", "prompt"), as the native alert
    // view; the view's QML is told the answer (answerDialog).
    Q_INVOKABLE void showDialog(const QString &kind, const QUrl &page, const QString &message,
                                const QString &defaultText);

    // The page-side bridge: the web channel client followed by our queue and result delivery.
    static const QString &bridgeScript();
    // What pages see of the simulated device (screen, pixel ratio, touch, orientation).
    static QString deviceScript();

private:
    QUrl previousLocation() const;
    void screenTurned();
    void fitLayoutWidth();
    void addMissingScripts();
    QSizeF pointSize() const;
    void startTimeout();
    void loadTimedOut();
    bool waitsForBlankPage(std::function<void()> showPage);
    bool blankPageFinished(int status, const QUrl &url);

    BridgeEndpoint *endpoint_ = nullptr;
    QPointer<QQuickItem> item_;
    QPointer<AlertView> dialog_;
    QTimer loadTimeout_;
    // The view's renderer ended once: its documents may come without the injected scripts.
    bool rendererEnded_ = false;
    // A blank page asked for and not yet loaded, and the page asked for after it.
    bool blankLoading_ = false;
    std::function<void()> pageAfterBlank_;
    // What a phone's engine lays a page without <meta name="viewport"> out at.
    static constexpr qreal layoutWidthWithoutViewport = 980;
};
