/*
 * Runs real pages on a device screen and turns their asynchronous scripts into blocking calls.
 * run() spins an event loop until one script answers, waitFor() repeats run() until a condition
 * holds, and waitForDocument() and call() build on both. The constructor and push() return after
 * waiting for their page, whether or not it became ready in time.
 */
#include "PageHarness.h"

#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"
#include "platform/views/DeviceScreen.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <algorithm>

PageHarness::PageHarness(const QString &startPage)
    : screen_(std::make_unique<DeviceScreen>(DeviceProfile::phone())), log_(std::make_shared<QStringList>()) {
    // The sink holds its own references to the list and the mutex, not to the harness. The lock
    // makes lines logged from different threads take turns.
    auto lines = log_;
    auto mutex = std::make_shared<QMutex>();
    logSink_ = Log::addSink([lines, mutex](const Log::Entry &, const QString &line) {
        QMutexLocker lock(mutex.get());
        lines->append(line);
    });
    auto first = LumoViewController::create();
    if (!startPage.isEmpty())
        first->setStartPage(startPage);
    auto record = std::make_shared<PageInfo>();
    record->url = first->startPage();
    record->slideDir = QStringLiteral("left");
    record->vc = first;
    core_ = LumoCoreViewController::initWithPageObj(record, std::nullopt);
    core_->setViewControllers({first}, false);
    core_->setNavigationBarHidden(true);
    screen_->setRootViewController(core_);
    screen_->show();
    // Every location ends with the empty text, so here only the other conditions of
    // waitForDocument() count.
    waitForDocument(first.get(), QString());
}

PageHarness::~PageHarness() {
    // The sink goes first, so what the teardown logs is not recorded.
    Log::removeSink(logSink_);
    screen_->setRootViewController(nullptr);
    core_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

LumoViewController *PageHarness::page(qsizetype index) const {
    const auto &stack = core_->pageStack();
    return index < stack.size() ? stack.at(index)->vc.get() : nullptr;
}

LumoViewController *PageHarness::currentPage() const {
    return core_->getCurrentVC();
}

PageInfoPtr PageHarness::push(const QString &url, const std::optional<QVariant> &params) {
    auto page = LumoViewController::create();
    page->setStartPage(url);
    page->setShowsSplashScreen(false);
    auto record = std::make_shared<PageInfo>();
    record->url = url;
    record->slideDir = QStringLiteral("left");
    record->appId = QStringLiteral("zkapp");
    record->params = params;
    record->vc = page;
    core_->push(record);
    // Only the part after the last slash is compared: "pages/detail.html" waits for a location
    // ending in "detail.html".
    waitForDocument(page.get(), url.section(QLatin1Char('/'), -1));
    return record;
}

QVariant PageHarness::run(LumoViewController *page, const QString &script, int timeoutMs) {
    if (!page || !page->webView())
        return QVariant();
    // An event loop, not QTest::qWait, which sleeps between its rounds of events.
    auto result = std::make_shared<std::optional<QVariant>>();
    // The callback may come after the timeout, when this function has returned. It therefore
    // shares ownership of the result and holds the loop through a QPointer, which is null by then.
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    page->webView()->evaluateScript(script,
                                    [result, loop = QPointer<QEventLoop>(&loop)](const QVariant &value) {
                                        *result = value;
                                        if (loop)
                                            loop->quit();
                                    });
    // A callback that ran at once has already called quit(), which does nothing to a loop not yet
    // started; exec() would then wait for the whole timeout.
    if (!result->has_value())
        loop.exec();
    return result->value_or(QVariant());
}

bool PageHarness::waitFor(LumoViewController *page, const QString &condition, int timeoutMs) {
    // A script sent while the page's renderer is gone or its document is being replaced may never
    // answer: each check waits a short while, and the next goes to the document then current.
    constexpr qint64 checkTimeoutMs = 2000;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // With a timeout of 5000 ms, a check begun at 1000 ms gets 2000 ms and one begun at 4200
        // ms gets the 800 ms left.
        const int left = int(std::min(timeoutMs - timer.elapsed(), checkTimeoutMs));
        if (run(page, QStringLiteral("!!(%1)").arg(condition), left).toBool())
            return true;
        // The pause keeps events running, so the page can go on loading between checks.
        QEventLoop pause;
        QTimer::singleShot(10, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return false;
}

bool PageHarness::waitForDocument(LumoViewController *page, const QString &locationEnd, int timeoutMs) {
    // Quotes in the text are escaped because it goes into a script literal in single quotes.
    const QString condition =
        QStringLiteral(
            "document.readyState === 'complete' && !!window.lumo && location.protocol !== 'about:' && "
            "location.href.endsWith(%1)")
            .arg(QStringLiteral("'") +
                 QString(locationEnd).replace(QLatin1Char('\''), QStringLiteral("\\'")) +
                 QStringLiteral("'"));
    return waitFor(page, condition, timeoutMs);
}

QVariantMap PageHarness::call(LumoViewController *page, const QString &service, const QString &action,
                              const QString &argsJson, int timeoutMs) {
    // window.call() returns the index of its entry in window.outcomes, which is filled in once the
    // answer comes.
    const QVariant index = run(page, QStringLiteral("window.call(%1, %2, %3)")
                                         .arg(QStringLiteral("'") + service + QStringLiteral("'"),
                                              QStringLiteral("'") + action + QStringLiteral("'"), argsJson));
    const QString entry = QStringLiteral("window.outcomes[%1]").arg(index.toInt());
    // The result of the wait is not needed: after a timeout the entry is still read, and its done
    // field tells. The timeout covers this wait alone; the two run() calls have their own default.
    waitFor(page, entry + QStringLiteral(".done"), timeoutMs);
    return run(page, entry).toMap();
}

bool PageHarness::logContains(const QString &text) const {
    for (const QString &line : *log_)
        if (line.contains(text))
            return true;
    return false;
}
