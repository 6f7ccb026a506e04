// The window of lumo-debug: zoom and fit, title and icon, keyboard, the built-in debug button
// image, and the page shown where the access list refuses our own load.
#include "../support/FakeWebView.h"
#include "../support/TestApplication.h"
#include "app/AppDelegate.h"
#include "app/DebugLumoCoreViewController.h"
#include "app/DragView.h"
#include "core/ContainerViewController.h"
#include "core/LumoViewController.h"
#include "core/WwwOrigin.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/DeviceScreen.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

// Runs the application's own delegate with fake web views and works its window with key presses
// and direct calls. launch() must come first in a case that uses the window, because window(),
// core() and push() all reach through app_. Results are read from the window's size, the grabbed
// image, the page stack and what each fake web view was asked to load. cleanup() destroys the
// application after each case, so no window or page is carried into the next.
class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppDelegate> app_;

    void launch(const DeviceProfile &profile, const QString &startPage = QString()) {
        app_ = std::make_unique<AppDelegate>(profile);
        // Set before didFinishLaunching(), so the launch already uses it. An empty string leaves
        // the application's own start page.
        if (!startPage.isEmpty())
            app_->setStartPageOverride(startPage);
        app_->didFinishLaunching();
        // The cases send keys and compare sizes right after launch(), so the window has to be on
        // the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }
    // The delegate's window() is the DeviceScreen; the Qt window is one step further in.
    QQuickWindow *window() const { return app_->window()->window(); }
    LumoCoreViewController *core() const { return app_->pageController(); }
    // The unchecked cast relies on the factory set in initTestCase(), which makes every web view a
    // FakeWebView.
    FakeWebView *webViewOf(LumoViewController *page) const {
        return static_cast<FakeWebView *>(page->webView());
    }
    void push(const QString &url) {
        auto record = std::make_shared<PageInfo>();
        record->url = url;
        record->vc = LumoViewController::create();
        record->vc->setStartPage(url);
        core()->push(record);
        // The pushed page has arrived when its view stands at x 0. Waiting here keeps the
        // following key presses from falling into the transition.
        QTRY_VERIFY(core()->getCurrentVC()->view()->x() == 0);
    }

private slots:
    void initTestCase() {
        ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });
    }
    void cleanup() {
        // The application goes before setUp() runs again, so the setup is not changed under a
        // living one.
        app_.reset();
        TestApplication::setUp();
    }

    void fittingZoom_data() {
        QTest::addColumn<qreal>("screenHeight");
        QTest::addColumn<int>("displayHeight");
        QTest::addColumn<int>("zoom");
        // The zoom is a step at which the screen's height leaves some of the display free. A
        // tablet on a 768 display gets 67, about 686 high, and not 75, which would be exactly 768.
        // A phone on a 600 display does get 75, about 500 high.
        QTest::newRow("phone, 1024 display") << 667.0 << 1024 << 100;
        QTest::newRow("tablet, 1024 display") << 1024.0 << 1024 << 90;
        QTest::newRow("tablet, 768 display") << 1024.0 << 768 << 67;
        QTest::newRow("phone, 600 display") << 667.0 << 600 << 75;
        QTest::newRow("tablet, 2160 display: never above 100") << 1024.0 << 2160 << 100;
        // Even 50 makes the tablet 512 high, more than the display's 300. The result then is the
        // smallest step, not zero or an error.
        QTest::newRow("nothing fits: the smallest step") << 1024.0 << 300 << 50;
    }
    void fittingZoom() {
        QFETCH(qreal, screenHeight);
        QFETCH(int, displayHeight);
        QFETCH(int, zoom);
        QCOMPARE(DeviceScreen::fittingZoom(screenHeight, displayHeight), zoom);
    }

    void windowStartsFittedAndZoomsWithTheKeys_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("startZoom");
        QTest::newRow("phone") << "phone" << 100;
        // The start zooms agree with the rows for a 1024 display in fittingZoom_data().
        QTest::newRow("tablet") << "tablet" << 90;
    }
    void windowStartsFittedAndZoomsWithTheKeys() {
        QFETCH(QString, device);
        QFETCH(int, startZoom);
        const DeviceProfile profile = *DeviceProfile::named(device);
        launch(profile);
        DeviceScreen *screen = app_->window();
        auto expectSize = [&](int zoom) {
            QCOMPARE(screen->zoom(), zoom);
            // Fractions are cut, not rounded: a phone of 375 by 667 at 90 % is 337.5 by 600.3 and
            // gets a window of 337 by 600.
            const QSizeF zoomed = profile.screenSize * zoom / 100.0;
            QCOMPARE(window()->size(), QSize(int(zoomed.width()), int(zoomed.height())));
            // The screen covers the whole window: no sliver of it beside the screen's right or bottom edge.
            const QQuickItem *device =
                window()->contentItem()->findChild<QQuickItem *>(QStringLiteral("deviceScreen"));
            // Cutting leaves the scaled screen up to a pixel larger than the window, so the test
            // is that it contains the window, not that both are equal.
            QVERIFY(device->mapRectToScene(QRectF(QPointF(0, 0), device->size()))
                        .contains(QRectF(QPointF(0, 0), window()->size())));
            // The pages keep the device's size in points whatever the zoom.
            QCOMPARE(core()->view()->width(), profile.screenSize.width());
        };
        expectSize(startZoom);
        QVERIFY(window()->title().contains(QStringLiteral("Lumo Test")));
        QVERIFY(window()->title().contains(device));
        QVERIFY(!window()->icon().isNull());

        // Ctrl+0 brings both devices to 100, so the steps below are the same whatever the start
        // zoom was.
        QTest::keyClick(window(), Qt::Key_0, Qt::ControlModifier);
        expectSize(100);
        QTest::keyClick(window(), Qt::Key_Plus, Qt::ControlModifier);
        expectSize(110);
        // Two steps down from 110 pass 100 and end at 90.
        QTest::keyClick(window(), Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Minus, Qt::ControlModifier);
        expectSize(90);
        // Twelve presses have to end at the upper limit of 200, and the twelve after them at the
        // lower limit of 50.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(window(), Qt::Key_Plus, Qt::ControlModifier);
        expectSize(200);
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(window(), Qt::Key_Minus, Qt::ControlModifier);
        expectSize(50);
        // The screenshot is the simulated screen at one point to one pixel, whatever the zoom.
        QCOMPARE(screen->grab().deviceIndependentSize().toSize(), profile.screenSize.toSize());
    }

    // A mark on the frame (the recorder's REC) takes a band above the screen: the screen keeps its
    // size and its grabs hold none of the band, at any zoom; without the mark the band goes.
    void frameMarkLiesBesideTheScreen_data() {
        QTest::addColumn<int>("zoom");
        QTest::newRow("100 %") << 100;
        QTest::newRow("50 %") << 50;
    }
    void frameMarkLiesBesideTheScreen() {
        QFETCH(int, zoom);
        launch(DeviceProfile::phone());
        DeviceScreen *screen = app_->window();
        screen->setZoom(zoom);
        // At 50 % this is 187.5 by 333.5, cut to a window of 187 by 333 in the same way as without
        // a mark.
        const QSizeF zoomed = QSizeF(375, 667) * zoom / 100.0;
        const QSize screenSize(int(zoomed.width()), int(zoomed.height()));
        screen->setFrameMark(QStringLiteral("REC"));
        QCOMPARE(screen->frameMark(), QStringLiteral("REC"));
        // The band's height is added unscaled: it is the same at 50 % as at 100 %.
        QCOMPARE(window()->size(), screenSize + QSize(0, DeviceScreen::frameMarkHeight));
        QQuickItem *device = window()->contentItem()->findChild<QQuickItem *>(QStringLiteral("deviceScreen"));
        // The screen's top left corner moves down by exactly the band, so the band lies above it
        // and covers none of it.
        QCOMPARE(device->mapToScene(QPointF(0, 0)), QPointF(0, DeviceScreen::frameMarkHeight));
        const QImage grabbed = screen->grab();
        QCOMPARE(grabbed.deviceIndependentSize().toSize(), QSize(375, 667));
        // The status bar's light grey, not the band's near black, along the top.
        QVERIFY2(qGray(grabbed.pixel(2, 2)) > 128, qPrintable(QColor(grabbed.pixel(2, 2)).name()));
        // An empty mark takes the band away, and both the window's size and the screen's position
        // return.
        screen->setFrameMark({});
        QCOMPARE(window()->size(), screenSize);
        QCOMPARE(device->mapToScene(QPointF(0, 0)), QPointF(0, 0));
    }

    void altLeftGoesBackAndF5Refreshes() {
        launch(DeviceProfile::phone());
        LumoViewController *start = core()->getCurrentVC();
        QTest::keyClick(window(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(core()->pageStack().size(), 1); // the start page stays
        push(QStringLiteral("second.html"));
        LumoViewController *second = core()->getCurrentVC();
        // F5 acts on the top page only, so the start page below must show no reload.
        QTest::keyClick(window(), Qt::Key_F5);
        QCOMPARE(webViewOf(second)->reloads, 1);
        QCOMPARE(webViewOf(start)->reloads, 0);
        QTest::keyClick(window(), Qt::Key_Left, Qt::AltModifier);
        // Compared without a wait: the page has left the stack by the time the key press has been
        // handled.
        QCOMPARE(core()->pageStack().size(), 1);
        QCOMPARE(core()->getCurrentVC(), start);
        QVERIFY(webViewOf(start)->scripts.isEmpty()); // back without a script
    }

    // Ctrl+Left turns the screen to landscape, Ctrl+Right back; the page fills the turned screen.
    void ctrlArrowsTurnTheScreen() {
        launch(DeviceProfile::phone());
        DeviceScreen *screen = app_->window();
        // At 100 % the window's pixels equal the screen's points, so the sizes below are the
        // profile's own with width and height swapped.
        screen->setZoom(100);
        QQuickItem *page = core()->view();
        QTest::keyClick(window(), Qt::Key_Left, Qt::ControlModifier);
        QVERIFY(screen->isLandscape());
        QCOMPARE(window()->size(), QSize(667, 375));
        // The view is laid out anew at the turned width, not just drawn rotated.
        QCOMPARE(page->width(), 667.0);
        QTest::keyClick(window(), Qt::Key_Right, Qt::ControlModifier);
        QVERIFY(!screen->isLandscape());
        QCOMPARE(window()->size(), QSize(375, 667));
        QCOMPARE(page->width(), 375.0);
        QCOMPARE(screen->grab().deviceIndependentSize().toSize(), QSize(375, 667));
    }

    void changedFileReloadsTheTopPage() {
        QTemporaryDir app;
        QDir(app.path()).mkpath(QStringLiteral("www"));
        // Set before launch(), which looks for the start page there. www exists but has no
        // index.html yet.
        ApplicationFolders::setAppDir(app.path());
        launch(DeviceProfile::phone());
        FakeWebView *start = webViewOf(core()->getCurrentVC());
        QCOMPARE(start->htmlLoads.size(), 1); // the not-found text
        // An empty file is enough, and the temporary QFile closes it at the end of the statement.
        QVERIFY(QFile(app.filePath(QStringLiteral("www/index.html"))).open(QIODevice::WriteOnly));
        app_->reloadTopPageAfterChange(QStringLiteral("index.html"));
        // The start page shows the not-found text, so reloading would only repeat that. The page's
        // address has to be loaded instead.
        QCOMPARE(start->loads, QList<QUrl>{WwwOrigin::url(QStringLiteral("index.html"))});
        push(QStringLiteral("index.html"));
        app_->reloadTopPageAfterChange(QStringLiteral("index.html"));
        // This page was pushed when the file already existed, so a change only reloads it. The
        // start page shows the same file but is not on top and stays as it is.
        QCOMPARE(webViewOf(core()->getCurrentVC())->reloads, 1);
        QCOMPARE(start->reloads, 0);
    }

    void debugButtonHasAnImageWithoutDebugPng() {
        QTemporaryDir app;
        QDir(app.path()).mkpath(QStringLiteral("www"));
        // The start page exists, but the folder holds no debug image, so the button has to fall
        // back on the built-in one.
        QFile page(app.filePath(QStringLiteral("www/index.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        ApplicationFolders::setAppDir(app.path());
        launch(DeviceProfile::phone());
        auto *debug = static_cast<DebugLumoCoreViewController *>(core());
        const QImage image = debug->debugView()->image();
        QVERIFY(!image.isNull());
        // Images are compared by their content, so this shows which image was taken and not merely
        // that there is one.
        QCOMPARE(image, QImage(QStringLiteral(":/lumo/platform/views/qml/images/DebugButton.png")));
    }

    // The three ways reach the web view through different calls, and each must end in the same
    // explanation.
    void refusedLocationShowsWhatAllowsIt_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("start page") << "start";
        QTest::newRow("pushed page") << "push";
        QTest::newRow("debug menu load") << "menu";
    }
    void refusedLocationShowsWhatAllowsIt() {
        QFETCH(QString, how);
        const QString refused = QStringLiteral("http://refused.example.org/app/index.html");
        // Only the first row launches with the refused address. The other two start normally and
        // go there afterwards.
        launch(DeviceProfile::phone(), how == QLatin1String("start") ? refused : QString());
        if (how == QLatin1String("push"))
            push(refused);
        if (how == QLatin1String("menu"))
            static_cast<DebugLumoCoreViewController *>(core())->reloadURL(refused);
        FakeWebView *view = webViewOf(core()->getCurrentVC());
        // The refused address must not even be handed to the web view; the explanation is loaded
        // as HTML in its place.
        QVERIFY(!view->loads.contains(QUrl(refused)));
        QVERIFY(!view->htmlLoads.isEmpty());
        // The last one is read because the same view may have been given another text before, such
        // as one for the start page.
        const QString html = view->htmlLoads.last();
        QVERIFY(html.contains(refused));
        // The rule is looked for in its escaped form, since unescaped it would be taken as a tag
        // and the reader would not see it. It names the host only, without scheme or path.
        QVERIFY(html.contains(QStringLiteral("&lt;allow host=&quot;refused.example.org&quot;/&gt;")));
        QVERIFY(html.contains(QStringLiteral("container.xml")));
    }
};

LUMO_TEST_MAIN(WindowTest)
#include "tst_window.moc"
