#include "core/WebViewPool.h"

#include "core/WebEngineWebView.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

std::unique_ptr<WebView> &spare() {
    static std::unique_ptr<WebView> view;
    return view;
}

std::unique_ptr<WebView> makeStartedView() {
    auto view = std::make_unique<WebEngineWebView>();
    // The inspector lists the spare among the pages: its location says what it is. (A page of its own
    // would still be loading when the view is taken, and that load would race the page's.)
    view->load(QUrl(QStringLiteral("about:blank#lumo-debug-spare-web-view-for-the-next-page")));
    return view;
}

} // namespace

std::unique_ptr<WebView> WebViewPool::take() {
    if (spare()) {
        // Pages come in runs: the next spare starts while this page loads.
        QTimer::singleShot(0, qApp, &WebViewPool::prepareSpare);
        return std::move(spare());
    }
    // No spare yet (the start page): its renderer would share the processor with this page's on
    // the way to the first page, so it starts once this page has loaded.
    std::unique_ptr<WebView> view = makeStartedView();
    QObject::connect(view.get(), &WebView::loadFinished, qApp, &WebViewPool::prepareSpare,
                     Qt::SingleShotConnection);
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
