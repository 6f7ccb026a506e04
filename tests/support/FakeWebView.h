#pragma once

#include "core/WebView.h"

#include <QStringList>
#include <QUrl>

// A web view without an engine: records what is loaded and run, and lets a test hand in command
// batches as a page would.
class FakeWebView : public WebView {
    Q_OBJECT
public:
    QQuickItem *item() override { return nullptr; }
    void load(const QUrl &url) override;
    void loadHtml(const QString &html, const QUrl &baseUrl) override;
    void reload() override;
    QUrl url() const override { return url_; }
    QString title() const override { return {}; }
    LoadState loadState() const override {
        return url_.isEmpty() ? LoadState::NoDocument : LoadState::Loaded;
    }
    void evaluateScript(const QString &script, ScriptCallback callback = {}) override;
    void deliverResults(const QString &results) override { deliveries << results; }

    // Hands a batch to the bridge as the page would; returns the bridge's reply.
    QString injectBatch(const QString &batch) { return handleBatch(batch); }

    QList<QUrl> loads;
    QStringList htmlLoads;
    QStringList scripts;
    // When each script ran, in ms since the epoch.
    QList<qint64> scriptTimes;
    QStringList deliveries;
    int reloads = 0;

private:
    QUrl url_;
};
