// The page controller: its page stack, pop callbacks and the access-token store.
#include "../support/FakeWebView.h"
#include "../support/TestApplication.h"
#include "core/ContainerViewController.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/NotificationCenter.h"
#include "platform/views/SlideAnimation.h"

#include <QSemaphore>
#include <QThread>

// Each test builds its own controller, but the notification center and the web view factory are
// shared by the whole process. A controller kept alive from an earlier test would go on receiving
// the token posts of later ones.
class PageStackTest : public QObject {
    Q_OBJECT

    static PageInfoPtr record(const QString &url, const std::optional<QVariant> &params = std::nullopt) {
        auto page = std::make_shared<PageInfo>();
        page->url = url;
        page->params = params;
        page->vc = LumoViewController::create();
        return page;
    }
    static std::shared_ptr<LumoCoreViewController>
    launch(const PageInfoPtr &first, const std::optional<QString> &initData = std::nullopt) {
        // The record and the controller list must start with the same view controller, so
        // first->vc is handed over in both. view() is called for its effect alone; its result is
        // dropped.
        auto core = LumoCoreViewController::initWithPageObj(first, initData);
        core->setViewControllers({first->vc}, true);
        core->view();
        return core;
    }
    // The cast is unchecked. It holds because initTestCase installs a factory that makes only
    // FakeWebView, before the first record() creates a page.
    static FakeWebView *fake(const PageInfoPtr &page) {
        return static_cast<FakeWebView *>(page->vc->webView());
    }

private slots:
    void initTestCase() {
        ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });
    }
    // A slide in flight holds its page until it ends: let it end, so that each test's pages go with it.
    void cleanup() { QTest::qWait(SlideAnimation::durationMs + 100); }

    void afterLaunchTheStartPageIsCurrentAndFirst() {
        const PageInfoPtr first = record("index.html");
        auto core = launch(first);
        QCOMPARE(core->pageStack().size(), 1);
        QCOMPARE(core->getCurrentPage(), first);
        QCOMPARE(core->getFirstPage(), first);
        QCOMPARE(first->vc->lumoCore(), core.get());
        // With a single page there is nothing below it, so the previous page is null, not the
        // start page.
        QVERIFY(!core->getPreviousPage());
    }

    void threePagesAnswerPreviousAndCurrentParams() {
        auto core = launch(record("a.html"));
        // The two pages carry parameters of different kinds, a map and a list, so the check below
        // can tell whose parameters come back and that the list arrives unchanged.
        const PageInfoPtr b = record("b.html", QVariantMap{{"n", 1}});
        const PageInfoPtr c = record("c.html", QVariantList{1, 2});
        core->push(b);
        core->push(c);
        QCOMPARE(core->getPreviousPage(), b);
        QCOMPARE(core->getCurrentParams(), std::optional<QVariant>(QVariantList{1, 2}));
        QCOMPARE(core->getCurrentVC(), c->vc.get());
        QCOMPARE(c->vc->lumoCore(), core.get());
    }

    void popRunsTheCallbackInThePageBelowOnly() {
        const PageInfoPtr a = record("index.html");
        auto core = launch(a);
        const PageInfoPtr b = record("second.html");
        core->push(b);
        // The script runs in the page that is uncovered, not in the one that leaves. The local b
        // keeps the popped page alive, so its recorded scripts can still be read.
        core->pop(QStringLiteral("back()"));
        QCOMPARE(core->pageStack().size(), 1);
        QCOMPARE(fake(a)->scripts, QStringList{"back()"});
        QVERIFY(fake(b)->scripts.isEmpty());
    }

    void popWithoutCallbackAndOnTheOnlyPageRunNothing() {
        const PageInfoPtr a = record("index.html");
        auto core = launch(a);
        core->push(record("second.html"));
        core->pop(std::nullopt);
        QCOMPARE(core->pageStack().size(), 1);
        // Only the start page is left now. This pop must keep it on the stack and also drop its
        // callback, as no page has been uncovered.
        core->pop(QStringLiteral("never()"));
        QCOMPARE(core->pageStack().size(), 1);
        QVERIFY(fake(a)->scripts.isEmpty());
    }

    void refreshReloadsTheTopPageOnly() {
        const PageInfoPtr a = record("index.html");
        auto core = launch(a);
        const PageInfoPtr b = record("second.html");
        core->push(b);
        core->refreshViewController();
        QCOMPARE(fake(b)->reloads, 1);
        QCOMPARE(fake(a)->reloads, 0);
    }

    void accessTokenFromInitDataAndNotification_data() {
        QTest::addColumn<QString>("initData");
        QTest::addColumn<QVariant>("stored");
        // The stored value is compared with an invalid QVariant in the other rows, which is what a
        // key that was never set gives. Text that is not JSON, an sso that is not an object and an
        // sso without accessToken all leave the store without a token.
        QTest::newRow("token") << R"({"sso":{"accessToken":"abc"}})" << QVariant("abc");
        QTest::newRow("not JSON") << "{sso" << QVariant();
        QTest::newRow("no sso object") << R"({"sso":"abc"})" << QVariant();
        QTest::newRow("no token") << R"({"sso":{"other":1}})" << QVariant();
    }
    void accessTokenFromInitDataAndNotification() {
        QFETCH(QString, initData);
        QFETCH(QVariant, stored);
        auto core = launch(record("index.html"), initData);
        QCOMPARE(core->globalVariable().value(LumoCoreViewController::accessTokenKey), stored);
        // Posted on the main thread, the new token is in the store as soon as post() returns, so
        // no wait is needed. It replaces the token from the launch data, or sets one where there
        // was none.
        NotificationCenter::defaultCenter().post(LumoCoreViewController::accessTokenNotification,
                                                 QStringLiteral("newer"));
        QCOMPARE(core->globalVariable().value(LumoCoreViewController::accessTokenKey), QVariant("newer"));
        // A post without a value must not clear the token: "newer" stays.
        NotificationCenter::defaultCenter().post(LumoCoreViewController::accessTokenNotification);
        QCOMPARE(core->globalVariable().value(LumoCoreViewController::accessTokenKey), QVariant("newer"));
    }

    // The notification may come from any thread; the store is written on the main thread.
    void accessTokenPostedFromAnotherThread() {
        auto core = launch(record("index.html"));
        std::unique_ptr<QThread> poster(QThread::create([] {
            NotificationCenter::defaultCenter().post(LumoCoreViewController::accessTokenNotification,
                                                     QStringLiteral("from a worker"));
        }));
        poster->start();
        // The main thread runs no events while it waits here, so the poster can finish only if
        // post() does not wait for the main thread. The write follows once events run again, hence
        // the QTRY_COMPARE.
        QVERIFY(poster->wait(5000));
        QTRY_COMPARE(core->globalVariable().value(LumoCoreViewController::accessTokenKey),
                     QVariant("from a worker"));
    }

    // A post already under way on a worker thread reaches the page controller's observer after the
    // controller has gone: the observer finds nothing to write to.
    void accessTokenAfterThePageControllerHasGone() {
        // The two semaphores fix the order of the threads: the first tells the main thread that
        // the post has begun, the second holds the worker inside it until the controller has been
        // destroyed.
        QSemaphore posting;
        QSemaphore ownerGone;
        // Registered first, so that it runs first and holds the post until the controller has gone.
        NotificationCenter::defaultCenter().addObserver(this, LumoCoreViewController::accessTokenNotification,
                                                        [&](const Notification &) {
                                                            posting.release();
                                                            ownerGone.acquire();
                                                        });
        auto core = launch(record("index.html"));
        std::unique_ptr<QThread> poster(QThread::create([] {
            NotificationCenter::defaultCenter().post(LumoCoreViewController::accessTokenNotification,
                                                     QStringLiteral("too late"));
        }));
        poster->start();
        // From here on the worker is stopped inside the first observer, so the controller's own
        // observer has not run yet.
        QVERIFY(posting.tryAcquire(1, 5000));
        const QPointer<LumoCoreViewController> watched(core.get());
        core.reset();
        // A deletion put off with deleteLater would otherwise wait for the event loop. Running it
        // now makes sure that the controller is gone before the worker goes on, which the null
        // QPointer confirms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watched);
        ownerGone.release();
        QVERIFY(poster->wait(5000));
        // The observer refers to the local semaphores, so it must be removed before they go out of
        // scope, and only after the worker has finished with it.
        NotificationCenter::defaultCenter().removeObserver(this);
        // Anything the late post has queued for the main thread runs here, inside the test, where
        // a write to the destroyed controller would show.
        QCoreApplication::processEvents();
    }

    void settingsAreTheCurrentPagesSettings() {
        // The start page is the only page, so it is also the current one whose settings the
        // controller hands on.
        auto core = launch(record("index.html"));
        QCOMPARE(core->settings().value("SsoServerUrl"), QStringLiteral("http://127.0.0.1:1"));
    }
};

LUMO_TEST_MAIN(PageStackTest)
#include "tst_pagestack.moc"
