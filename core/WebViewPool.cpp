#include "core/WebViewPool.h"

#include "core/ChromiumWebView.h"
#include "core/ProcessorIdle.h"
#include "core/WebEngineWebView.h"
#include "platform/chromium/ChromiumBrowser.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<WebView> &spare() {
    static std::unique_ptr<WebView> view;
    return view;
}

// A page of the run's Chromium when it has one, else of QtWebEngine.
std::unique_ptr<WebView> makeView() {
    if (ChromiumBrowser *browser = ChromiumBrowser::shared())
        return std::make_unique<ChromiumWebView>(browser->client());
    return std::make_unique<WebEngineWebView>();
}

std::unique_ptr<WebView> makeStartedView() {
    auto view = makeView();
    // The inspector lists the spare among the pages: its location says what it is. (A page of its own
    // would still be loading when the view is taken, and that load would race the page's.)
    view->load(QUrl(QStringLiteral("about:blank#lumo-debug-spare-web-view-for-the-next-page")));
    return view;
}

} // namespace

std::unique_ptr<WebView> WebViewPool::take() {
    // Without a spare the page is the view's first document: a blank one first would only delay it.
    std::unique_ptr<WebView> view = spare() ? std::move(spare()) : makeView();
    // A renderer starting beside the page's own would share the processors with it on the way to
    // the page and its first pictures: the next spare starts once this page has loaded and the
    // machine has time to spare.
    QObject::connect(
        view.get(), &WebView::loadFinished, qApp,
        [] { ProcessorIdle::whenIdle(qApp, &WebViewPool::prepareSpare); }, Qt::SingleShotConnection);
    return view;
}

void WebViewPool::prepareSpare() {
    if (spare())
        return;
    spare() = makeStartedView();
    // The spare must not outlive the engine, which ends with the application.
    static const bool cleanupConnected =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { spare().reset(); });
    Q_UNUSED(cleanupConnected);
}
