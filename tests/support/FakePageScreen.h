#pragma once

#include "FakeWebView.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "platform/views/DeviceScreen.h"

#include <QVariantList>

#include <memory>

// One page with a fake web view, held by a page controller (of the given kind) on an offscreen
// device screen: for plugins that present screens or reach the page controller, without a web
// engine.
class FakePageScreen {
public:
    template <typename Controller = LumoCoreViewController> static std::unique_ptr<FakePageScreen> open() {
        useFakeWebViews();
        PageInfoPtr record = firstRecord();
        return std::unique_ptr<FakePageScreen>(
            new FakePageScreen(LumoCoreViewController::initWithPageObj<Controller>(record, std::nullopt)));
    }
    ~FakePageScreen();

    static void useFakeWebViews();

    DeviceScreen *screen() const { return screen_.get(); }
    LumoCoreViewController *core() const { return core_.get(); }
    LumoViewController *page() const { return core_->getCurrentVC(); }
    FakeWebView *webView() const { return static_cast<FakeWebView *>(page()->webView()); }

    // Sends one command as the page would, with the callback id "C<n>"; returns that id.
    QString call(const QString &service, const QString &action, const QString &argsJson);
    // Every result the page has received, in order, each [callbackId, status, message, keep].
    QVariantList results() const;

private:
    explicit FakePageScreen(std::shared_ptr<LumoCoreViewController> core);
    static PageInfoPtr firstRecord();

    std::unique_ptr<DeviceScreen> screen_;
    std::shared_ptr<LumoCoreViewController> core_;
    QVariantList answeredAtOnce_;
    int calls_ = 0;
};
