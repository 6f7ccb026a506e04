/*
 * Records loads and scripts in place of running them, and emits only loadStarted.
 */
#include "FakeWebView.h"

#include <QDateTime>

void FakeWebView::load(const QUrl &url) {
    url_ = url;
    loads << url;
    emit loadStarted(url);
}

void FakeWebView::loadHtml(const QString &html, const QUrl &baseUrl) {
    url_ = baseUrl;
    htmlLoads << html;
    emit loadStarted(baseUrl);
}

void FakeWebView::reload() {
    ++reloads;
    emit loadStarted(url_);
}

void FakeWebView::evaluateScript(const QString &script, ScriptCallback callback) {
    scripts << script;
    scriptTimes << QDateTime::currentMSecsSinceEpoch();
    // The callback runs before this method returns, with an invalid QVariant as the result.
    if (callback)
        callback(QVariant());
}
