#pragma once

#include "core/PageInfo.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class DeviceScreen;
class LumoCoreViewController;
class LumoViewController;

// A running page controller on an offscreen screen, with ways to run scripts in its pages and
// wait for what they do.
class PageHarness {
public:
    // Launches the fixture application's start page (or the given one) and waits for it.
    explicit PageHarness(const QString &startPage = QString());
    ~PageHarness();

    LumoCoreViewController *core() const { return core_.get(); }
    DeviceScreen *screen() const { return screen_.get(); }
    LumoViewController *page(qsizetype index) const;
    LumoViewController *currentPage() const;

    // Opens a page on top, as the page plugin does, and waits for it to load.
    PageInfoPtr push(const QString &url, const std::optional<QVariant> &params = std::nullopt);

    // Runs a script in the page and waits for its result.
    QVariant run(LumoViewController *page, const QString &script, int timeoutMs = 5000);
    // Waits until the script reads as true in the page.
    bool waitFor(LumoViewController *page, const QString &condition, int timeoutMs = 5000);
    // Waits until the page has loaded a document whose location ends with the text, bridge ready.
    bool waitForDocument(LumoViewController *page, const QString &locationEnd, int timeoutMs = 10000);
    // Calls a service through window.call() of the fixture page and waits for its outcome:
    // {done, kind, type, message}; {done:false} when nothing came.
    QVariantMap call(LumoViewController *page, const QString &service, const QString &action,
                     const QString &argsJson = QStringLiteral("[]"), int timeoutMs = 3000);

    // Every log line since the harness started.
    const QStringList &log() const { return *log_; }
    bool logContains(const QString &text) const;

private:
    std::unique_ptr<DeviceScreen> screen_;
    std::shared_ptr<LumoCoreViewController> core_;
    std::shared_ptr<QStringList> log_;
    int logSink_ = 0;
};
