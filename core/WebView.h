#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QQuickItem;

// What the container needs of a page's web view. Scripts run asynchronously; their result comes
// to an optional callback. The real one is a QtWebEngine view; tests use a fake.
class WebView : public QObject {
    Q_OBJECT
public:
    using ScriptCallback = std::function<void(const QVariant &result)>;
    // Takes a JSON batch of commands from the page; returns the text of the results that are
    // ready when the batch has run (empty when none).
    using BatchHandler = std::function<QString(const QString &batch)>;
    // Decides whether a navigation of the page (its own, a redirect, or ours) may load.
    using NavigationPolicy = std::function<bool(const QUrl &url)>;

    static constexpr int loadTimeoutMs = 20000;

    // Where the view's document stands: none loaded and none under way, loading, or loaded (an
    // error page included).
    enum class LoadState { NoDocument, Loading, Loaded };

    virtual QQuickItem *item() = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void loadHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual void reload() = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual LoadState loadState() const = 0;
    // Goes back in the page's own history (links followed inside the page); false when there
    // is nothing to go back to.
    virtual bool goBackInHistory() { return false; }
    // The page's DevTools target when the view knows it itself (empty: ask the engine's inspector).
    virtual QString devtoolsTargetId() const { return {}; }
    virtual void evaluateScript(const QString &script, ScriptCallback callback = {}) = 0;
    // Hands results that came after their batch to the page: a JSON array of
    // [callbackId, status, message, keepCallback].
    virtual void deliverResults(const QString &results) = 0;

    void setBatchHandler(BatchHandler handler) { batchHandler_ = std::move(handler); }
    void setNavigationPolicy(NavigationPolicy policy) { navigationPolicy_ = std::move(policy); }

signals:
    void loadStarted(const QUrl &url);
    void loadFinished(const QUrl &url, bool ok, const QString &errorText);
    void consoleMessage(int level, const QString &message, int lineNumber, const QString &sourceId);
    void renderProcessTerminated(int status, int exitCode);

protected:
    QString handleBatch(const QString &batch) { return batchHandler_ ? batchHandler_(batch) : QString(); }
    bool allowsNavigation(const QUrl &url) const { return !navigationPolicy_ || navigationPolicy_(url); }

private:
    BatchHandler batchHandler_;
    NavigationPolicy navigationPolicy_;
};
