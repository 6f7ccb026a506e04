/*
 * Puts one page with a fake web view on a device screen and plays the page's part towards the
 * bridge. call() injects a command batch and keeps what comes back at once; results() joins that
 * with what the fake view was handed later. The web view factory has to be replaced before the
 * page makes its view, since webView() casts to FakeWebView unchecked.
 */
#include "FakePageScreen.h"

#include "core/JsonText.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QtTest>

namespace {

QVariantList decoded(const QString &results) {
    return results.isEmpty() ? QVariantList() : JsonText::read(results).value_or(QVariant()).toList();
}

} // namespace

void FakePageScreen::useFakeWebViews() {
    ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });
}

PageInfoPtr FakePageScreen::firstRecord() {
    auto record = std::make_shared<PageInfo>();
    record->vc = LumoViewController::create();
    record->url = record->vc->startPage();
    record->slideDir = QStringLiteral("left");
    return record;
}

FakePageScreen::FakePageScreen(std::shared_ptr<LumoCoreViewController> core)
    : screen_(std::make_unique<DeviceScreen>(DeviceProfile::current())), core_(std::move(core)) {
    core_->setViewControllers({core_->pageStack().first()->vc}, false);
    core_->setNavigationBarHidden(true);
    screen_->setRootViewController(core_);
    screen_->show();
    // Screens laid over everything take the window's size, which it has once it is exposed.
    if (!QTest::qWaitForWindowExposed(screen_->window()))
        qWarning("The screen was never exposed; overlays may have no size.");
}

FakePageScreen::~FakePageScreen() {
    // The screen lets go of the controller first, then this reference goes, and last the pending
    // deleteLater() calls run, as no event loop may follow to run them.
    screen_->setRootViewController(nullptr);
    core_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString FakePageScreen::call(const QString &service, const QString &action, const QString &argsJson) {
    const QString callbackId = QStringLiteral("C%1").arg(++calls_);
    // The arguments go in as they are, so they must already be JSON, such as ["a"].
    const QString batch =
        QStringLiteral("[[%1,%2,%3,%4]]")
            .arg(JsonText::quote(callbackId), JsonText::quote(service), JsonText::quote(action), argsJson);
    answeredAtOnce_ << decoded(webView()->injectBatch(batch));
    return callbackId;
}

QVariantList FakePageScreen::results() const {
    // Immediate replies come first, then deliveries to the current page's view.
    QVariantList all = answeredAtOnce_;
    for (const QString &delivery : webView()->deliveries)
        all << decoded(delivery);
    return all;
}
