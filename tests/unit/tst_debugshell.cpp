// The debug shell: the floating button, its drag and clamp, its menu, reloading and scanning.
#include "../support/FakeWebView.h"
#include "../support/QuickItems.h"
#include "../support/TestApplication.h"
#include "app/AppDelegate.h"
#include "app/DebugLumoCoreViewController.h"
#include "app/DragView.h"
#include "app/PopupMenu.h"
#include "app/PopupMenuLayout.h"
#include "app/QrDecoderAlbum.h"
#include "app/QrDecoderViewController.h"
#include "core/ContainerViewController.h"
#include "core/Log.h"
#include "core/LumoViewController.h"
#include "core/WwwOrigin.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/DeviceScreen.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

// The address comes from WwwOrigin instead of being written out, so menuRowActs and reloadUrl
// compare against the same origin the application itself uses.
QUrl sampleStartPage() {
    return WwwOrigin::url(QStringLiteral("index.html"));
}

} // namespace

// Drives the whole application through a real window with fake web views behind the pages, so a
// load or reload is read from a counter instead of the network. The application is rebuilt for
// each test function and data row. The log sink, the web view factory and the picture folder are
// set up once and serve the whole run.
class DebugShellTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppDelegate> app_;
    // Collects lines from the sink that initTestCase installs. init empties it before the
    // application starts, so messages written during the start still belong to the test.
    QStringList log_;
    int logSink_ = 0;
    // Lives as long as the test object, so pictures from one data row stay readable in later ones.
    // QTemporaryDir removes the folder when it is destroyed.
    QTemporaryDir pictures_;

    // The cast is unchecked and relies on AppDelegate using the debug controller as its page
    // controller. The pointer belongs to the current application, so a test that replaces app_ has
    // to call this again.
    DebugLumoCoreViewController *core() const {
        return static_cast<DebugLumoCoreViewController *>(app_->pageController());
    }
    QQuickWindow *window() const { return app_->window()->window(); }
    // This unchecked cast holds because initTestCase makes the factory return a FakeWebView before
    // the first application is built.
    static FakeWebView *webView(const PageInfoPtr &page) {
        return static_cast<FakeWebView *>(page->vc->webView());
    }
    // Rounds to whole pixels because the QTest mouse functions take a QPoint. Scene coordinates
    // serve as window coordinates here.
    QPoint scenePoint(QQuickItem *item, const QPointF &local) const {
        return item->mapToScene(local).toPoint();
    }

    // Opens a page the way a calling page would, with its own record. The params hold a value even
    // when the QVariant passed in is invalid, unlike those of the first page. The record is
    // returned so that a test can reach this page's web view later. The page slides in, so callers
    // wait for its x to become 0 before they click.
    PageInfoPtr pushPage(const QString &url, const QVariant &params) {
        auto record = std::make_shared<PageInfo>();
        record->url = url;
        record->params = params;
        record->vc = LumoViewController::create();
        record->vc->setStartPage(url);
        core()->push(record);
        return record;
    }
    // (20, 20) is the middle of the 40 x 40 button. Press and release fall on the same point,
    // which makes this a tap and not a drag. The point is mapped at each call, so it follows a
    // button that has moved.
    void tapButton() {
        const QPoint at = scenePoint(core()->debugView(), QPointF(20, 20));
        QTest::mouseClick(window(), Qt::LeftButton, {}, at);
    }
    // Gives null when no menu is open and also when the index is past the last row. The tests use
    // it to prove both presence and absence.
    QQuickItem *menuRow(int index) const {
        return QuickItems::findVisible(window()->contentItem(), QStringLiteral("popupMenuRow%1").arg(index));
    }
    // The scanner is presented inside a navigation controller, so it has to be unwrapped. The
    // result is null when nothing is presented, when something else is, or when another controller
    // is on top; qobject_cast accepts a null pointer, so no separate check is needed.
    QrDecoderViewController *presentedScanner() const {
        auto *wrapper = qobject_cast<NavigationController *>(core()->presentedViewController());
        return wrapper ? qobject_cast<QrDecoderViewController *>(wrapper->topViewController()) : nullptr;
    }
    // Has the qrencode tool draw the code, so the scanner is tested against an independent
    // encoder. The text is passed as one argument without a shell, so spaces and special
    // characters need no quoting. An empty path means that the tool could not be started or
    // returned a nonzero status.
    QString qrPicture(const QString &text) {
        const QString path = pictures_.filePath(QStringLiteral("code%1.png").arg(qHash(text)));
        const int status = QProcess::execute(QStringLiteral("qrencode"), {QStringLiteral("-o"), path, text});
        return status == 0 ? path : QString();
    }

private slots:
    // Runs once, before the first init. The factory has to be in place before any application
    // starts, because starting creates the first page.
    void initTestCase() {
        ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });
        logSink_ = Log::addSink([this](const Log::Entry &, const QString &line) { log_ << line; });
    }
    // The log is cleared before the application is made, not after, so that start-up messages are
    // kept. Waiting for exposure matters because the tests send mouse events to this window.
    void init() {
        log_.clear();
        app_ = std::make_unique<AppDelegate>(DeviceProfile::phone());
        app_->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }
    // The application goes first, so anything it stores while closing is removed with the file.
    // Without the removal, stored settings would reach the next test, and the tests below count on
    // the button starting at (100, 100).
    void cleanup() {
        app_.reset();
        QFile::remove(ApplicationFolders::preferencesDir() + QStringLiteral("/lumo-debug.ini"));
    }

    void buttonFloatsOverEveryPage() {
        DragView *button = core()->debugView();
        QVERIFY(button);
        QCOMPARE(button->parentItem(), core()->view());
        QCOMPARE(QRectF(button->position(), button->size()), QRectF(100, 100, 40, 40));
        QVERIFY(!button->image().isNull());
        pushPage(QStringLiteral("second.html"), QVariant());
        // The new page slides in from the side; x is 0 once it has settled. Tapping earlier would
        // not show that the button lies above a page that covers its place.
        QTRY_VERIFY(core()->getCurrentVC()->view()->x() == 0);
        // A tap at the button's place reaches it above the page pushed after it.
        tapButton();
        QVERIFY(menuRow(0));
    }

    // The application's own Debug.png when it reads; our picture when there is none (without a
    // complaint) or it does not read (with one).
    void buttonPictureComesFromTheApplicationFolder_data() {
        QTest::addColumn<QByteArray>("ownFile");
        QTest::addColumn<bool>("ownShown");
        QTest::addColumn<bool>("complaint");
        // The word "picture" is a marker that makes the test save a real PNG; it is not the
        // content of the file. An empty value means that no file is made, and other bytes are
        // written as they stand.
        QTest::newRow("a picture that reads") << QByteArray("picture") << true << false;
        QTest::newRow("no file") << QByteArray() << false << false;
        QTest::newRow("a file that does not read") << QByteArray("not a picture") << false << true;
    }
    void buttonPictureComesFromTheApplicationFolder() {
        QFETCH(QByteArray, ownFile);
        QFETCH(bool, ownShown);
        QFETCH(bool, complaint);
        QTemporaryDir folder;
        const QString own = folder.filePath(DebugLumoCoreViewController::debugImageName);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Constructing a QFile neither opens nor creates it, so the "no file" row really leaves
        // the folder empty. In the unreadable row the file stays open until the test ends, hence
        // the flush: buffered bytes would otherwise not be on disk when the application reads
        // them.
        QFile file(own);
        if (ownFile == "picture")
            QVERIFY(picture.save(own, "PNG"));
        else if (!ownFile.isEmpty())
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ownFile) == ownFile.size() && file.flush());
        const QString appDir = ApplicationFolders::appDir();
        // init has already started an application with the usual folder. The folder is therefore
        // changed first, and then a second application is started to read the picture from it.
        ApplicationFolders::setAppDir(folder.path());
        app_.reset();
        // Drops the messages of the application that init started, so the count below covers the
        // second start alone.
        log_.clear();
        app_ = std::make_unique<AppDelegate>(DeviceProfile::phone());
        app_->didFinishLaunching();
        // Restored before the first comparison, because a failing QCOMPARE returns at once and
        // would leave later tests pointing at a deleted temporary folder.
        ApplicationFolders::setAppDir(appDir);
        const QImage shown = core()->debugView()->image();
        QVERIFY(!shown.isNull());
        // Both sides are brought to RGB32, since QImage treats images of different formats as
        // unequal even when the pixels match. When the own file is absent or unreadable, the
        // picture shown must differ from the red square.
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32) == picture, ownShown);
        // Counts the complaints instead of looking for one, so a message repeated during a single
        // start fails too.
        QCOMPARE(log_.filter(QStringLiteral("Cannot read the debug button image")).size(), complaint ? 1 : 0);
    }

    void noButtonUnlessSwitchedOnBeforeTheViewLoads_data() {
        QTest::addColumn<bool>("switchOnAfterLoad");
        QTest::newRow("never switched on") << false;
        QTest::newRow("switched on after the view loaded") << true;
    }
    void noButtonUnlessSwitchedOnBeforeTheViewLoads() {
        QFETCH(bool, switchOnAfterLoad);
        // This controller is built by hand beside the running application, because the
        // application's own controller already has its button.
        auto record = std::make_shared<PageInfo>();
        record->vc = LumoViewController::create();
        auto controller =
            LumoCoreViewController::initWithPageObj<DebugLumoCoreViewController>(record, std::nullopt);
        controller->setViewControllers({record->vc}, true);
        // Asking for the view is what loads it. The order is the point of the test: setDebug after
        // this call comes too late to add a button.
        controller->view();
        if (switchOnAfterLoad)
            controller->setDebug(true);
        QVERIFY(!controller->debugView());
        // The accessor alone could be null while a button still sits in the view, so the children
        // are searched as well.
        for (QQuickItem *child : controller->view()->childItems())
            QVERIFY(!qobject_cast<DragView *>(child));
    }

    void dragStaysInsideTheView_data() {
        QTest::addColumn<QPointF>("pressAt");
        // Each offset is measured from the press point, not from the move before it.
        QTest::addColumn<QList<QPoint>>("fingerMoves");
        QTest::addColumn<QPointF>("center");
        // The page controller's view is 375 x 647 (the phone's screen below the status bar); the
        // button is 40 x 40 with its centre at (120, 120).
        QTest::newRow("inside") << QPointF(20, 20) << QList<QPoint>{{30, 40}} << QPointF(150, 160);
        // Gripped at (5, 35) and moved by (-12, 7), the centre goes from (120, 120) to (108, 127).
        // The button keeps its place under the finger and does not jump to centre itself there.
        QTest::newRow("off-centre grip") << QPointF(5, 35) << QList<QPoint>{{-12, 7}} << QPointF(108, 127);
        // The finger stays on the window (which holds the view below the status bar).
        QTest::newRow("beyond the left edge")
            << QPointF(20, 20) << QList<QPoint>{{-115, 0}} << QPointF(20, 120);
        // 120 + 250 would put the centre at 370. Half the button has to fit inside the 375 wide
        // view, so it stops at 355.
        QTest::newRow("beyond the right edge")
            << QPointF(20, 20) << QList<QPoint>{{250, 0}} << QPointF(355, 120);
        QTest::newRow("beyond the top edge")
            << QPointF(20, 20) << QList<QPoint>{{0, -115}} << QPointF(120, 20);
        // 120 + 520 gives 640, but the lowest centre in a view 647 high is 627.
        QTest::newRow("beyond the bottom edge")
            << QPointF(20, 20) << QList<QPoint>{{0, 520}} << QPointF(120, 627);
        // The axes are clamped separately: x would be 5 and becomes 20, y would be 640 and becomes
        // 627.
        QTest::newRow("beyond a corner") << QPointF(20, 20) << QList<QPoint>{{-115, 520}} << QPointF(20, 627);
        // Leaving the view and coming back must not shift the grip. The last offset (70, 10) gives
        // (190, 130). A button that added each step to its clamped centre would go from 20 to 195
        // and then to 205, which is 15 too far.
        QTest::newRow("several moves")
            << QPointF(20, 20) << QList<QPoint>{{-115, 0}, {60, 30}, {70, 10}} << QPointF(190, 130);
    }
    void dragStaysInsideTheView() {
        QFETCH(QPointF, pressAt);
        QFETCH(QList<QPoint>, fingerMoves);
        QFETCH(QPointF, center);
        DragView *button = core()->debugView();
        // Mapped once, before the button moves, so the later moves share one fixed reference
        // point.
        const QPoint press = scenePoint(button, pressAt);
        QTest::mousePress(window(), Qt::LeftButton, {}, press);
        // The start point is kept in the button's own coordinates, which is why it equals the
        // local press position.
        QCOMPARE(button->startPoint(), pressAt);
        for (const QPoint &move : fingerMoves)
            QTest::mouseMove(window(), press + move);
        // Released where the last move ended, so the release adds no movement of its own.
        QTest::mouseRelease(window(), Qt::LeftButton, {}, press + fingerMoves.last());
        QCOMPARE(button->center(), center);
        QVERIFY(!menuRow(0)); // a drag is no tap
    }

    // The next start of the same application puts the button where it was dropped.
    void droppedPlaceIsRemembered() {
        DragView *button = core()->debugView();
        const QPoint press = scenePoint(button, QPointF(20, 20));
        QTest::mousePress(window(), Qt::LeftButton, {}, press);
        QTest::mouseMove(window(), press + QPoint(100, 300));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, press + QPoint(100, 300));
        // (100, 100) plus the drag of (100, 300). The furthest corner the view allows is (335,
        // 607), so no clamping takes part.
        QCOMPARE(button->position(), QPointF(200, 400));
        // The first application is destroyed before the second is made, as in a real restart, so
        // only what was stored can carry the place over. The button pointer dies with it, and the
        // check below asks the new application for its button.
        app_.reset();
        app_ = std::make_unique<AppDelegate>(DeviceProfile::phone());
        app_->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QCOMPARE(core()->debugView()->position(), QPointF(200, 400));
    }

    void tapOpensTheMenuAtTheTap() {
        tapButton();
        const QStringList titles{QStringLiteral("示例页面"), QStringLiteral("刷新页面"),
                                 QStringLiteral("扫描二维码")};
        for (int i = 0; i < titles.size(); ++i) {
            QQuickItem *row = menuRow(i);
            QVERIFY(row);
            // The row's first child holds two texts: the title, and a second one that these
            // entries leave empty.
            const QList<QQuickItem *> texts = row->childItems().first()->childItems();
            QCOMPARE(texts.at(0)->property("text").toString(), titles.at(i));
            QCOMPARE(texts.at(1)->property("text").toString(), QString());
        }
        // There is no fourth row, so the three titles checked above are the whole menu.
        QVERIFY(!menuRow(3));
        // The panel opens just below the button, across the tap, and leaves the button uncovered.
        const QRectF panel = menuRow(0)->parentItem()->parentItem()->mapRectToScene(
            QRectF(QPointF(0, 0), menuRow(0)->parentItem()->parentItem()->size()));
        const QPointF tap = core()->debugView()->mapToScene(QPointF(20, 20));
        // Panel and button have different parents, so both are brought into scene coordinates
        // before their edges are compared.
        const QRectF button = core()->debugView()->mapRectToScene(QRectF(0, 0, 40, 40));
        QVERIFY(panel.left() < tap.x() && tap.x() < panel.right());
        QVERIFY(panel.top() > button.bottom() && panel.top() < button.bottom() + 20);
    }

    // The menu's panel and arrow, from the button they belong to: below it in the upper half of the
    // screen and above it in the lower half, the arrow's tip on the button's edge, the panel inside
    // the screen's margins, so that neither covers the button.
    void menuLeavesItsButtonUncovered_data() {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QRectF>("button");
        QTest::addColumn<bool>("below");
        // The button's centre is at y 120, above the screen's middle at 333.5, so the menu opens
        // below.
        QTest::newRow("phone, first place") << QSizeF(375, 667) << QRectF(100, 100, 40, 40) << true;
        QTest::newRow("phone, bottom right") << QSizeF(375, 667) << QRectF(335, 627, 40, 40) << false;
        // The centre at y 320 is just above the middle of 333.5, so this row also sits close to
        // the change of side.
        QTest::newRow("phone, left edge") << QSizeF(375, 667) << QRectF(0, 300, 40, 40) << true;
        // The height after turning decides: the centre at y 220 is past the middle at 187.5,
        // although it would be in the upper half of the upright phone.
        QTest::newRow("phone turned, lower half") << QSizeF(667, 375) << QRectF(300, 200, 40, 40) << false;
        QTest::newRow("tablet, top right") << QSizeF(768, 1024) << QRectF(728, 0, 40, 40) << true;
    }
    void menuLeavesItsButtonUncovered() {
        QFETCH(QSizeF, screen);
        QFETCH(QRectF, button);
        QFETCH(bool, below);
        const qreal rows = 3 * PopupMenu::rowHeight;
        // The layout is plain geometry computed from its arguments, so other screen sizes can be
        // tried without building a window of that size.
        const PopupMenuLayout layout = PopupMenuLayout::forScreen(screen, button.center(), button, rows);
        QCOMPARE(layout.opensBelow, below);
        QCOMPARE(layout.panel.height(), rows);
        QVERIFY(!layout.panel.intersects(button));
        QCOMPARE(layout.arrowTip.y(), below ? button.bottom() : button.top());
        QVERIFY(button.left() <= layout.arrowTip.x() && layout.arrowTip.x() <= button.right());
        // At the screen's edges this pulls against the margin. For a button from x 0 to 40 the
        // panel cannot start left of 8, so the tip has to lie right of 8 and not beyond 40; the
        // button's centre at 20 fits.
        QVERIFY(layout.panel.left() < layout.arrowTip.x() && layout.arrowTip.x() < layout.panel.right());
        // Only the left and right margins are applied; top and bottom are left at the screen's
        // edges.
        const QRectF inside = QRectF(QPointF(0, 0), screen).adjusted(8, 0, -8, 0);
        QVERIFY(inside.left() <= layout.panel.left() && layout.panel.right() <= inside.right());
    }

    // What --debug-menu does for screenshots: the menu as a tap on the button's middle opens it.
    void openDebugMenuOpensItAtTheButton() {
        core()->openDebugMenu();
        QVERIFY(menuRow(0));
        QVERIFY(menuRow(2));
        const QQuickItem *panel = menuRow(0)->parentItem()->parentItem();
        const QRectF area = panel->mapRectToScene(QRectF(QPointF(0, 0), panel->size()));
        // The centre is given in the coordinates of the button's parent, so it is mapped from the
        // controller's view and not from the button.
        const QPointF middle = core()->view()->mapToScene(core()->debugView()->center());
        QVERIFY(area.left() < middle.x() && middle.x() < area.right());
        QVERIFY(area.top() > middle.y());
    }

    void menuRowActs_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("示例页面 loads the sample start page") << 0;
        QTest::newRow("刷新页面 reloads the top page only") << 1;
        QTest::newRow("扫描二维码 opens the scanner") << 2;
        // No row has the index -1; it makes the test click outside the panel.
        QTest::newRow("the dimmed area closes the menu") << -1;
    }
    void menuRowActs() {
        QFETCH(int, row);
        // Two pages are open, so an action that reached the page underneath would be noticed.
        const PageInfoPtr first = core()->getFirstPage();
        const PageInfoPtr top = pushPage(QStringLiteral("second.html"), QVariantMap{{"a", 1}});
        QTRY_VERIFY(core()->getCurrentVC()->view()->x() == 0);
        // Counted after the page has settled, since opening it may load something by itself. Only
        // what the menu adds is judged.
        const qsizetype topLoads = webView(top)->loads.size();
        tapButton();
        QVERIFY(menuRow(0));
        if (row >= 0)
            QTest::mouseClick(window(), Qt::LeftButton, {}, scenePoint(menuRow(row), QPointF(10, 10)));
        else
            QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(300, 600));
        // Waits for the menu to go in each case, so choosing a row has to close it just as the
        // dimmed area does.
        QTRY_VERIFY(!menuRow(0));

        const bool loaded = webView(top)->loads.size() > topLoads;
        QCOMPARE(loaded, row == 0);
        if (loaded)
            QCOMPARE(webView(top)->loads.last(), sampleStartPage());
        // FakeWebView counts reloads apart from loads, so reloading the page cannot be mistaken
        // for opening its address anew.
        QCOMPARE(webView(top)->reloads, row == 1 ? 1 : 0);
        QCOMPARE(webView(first)->reloads, 0);
        // An equality, not an implication: the scanner has to appear for row 2 and stay away for
        // the others.
        QCOMPARE(presentedScanner() != nullptr, row == 2);
        if (QrDecoderViewController *scanner = presentedScanner()) {
            QCOMPARE(scanner->navigationItem().title, QStringLiteral("扫一扫"));
            QCOMPARE(scanner->navigationItem().leftButtonTitle, QStringLiteral("取消"));
            QCOMPARE(scanner->navigationItem().rightButtonTitle, QStringLiteral("相册"));
        }
        // The page's record keeps what its opener gave.
        QCOMPARE(core()->getCurrentPage(), top);
        QCOMPARE(top->url, QStringLiteral("second.html"));
        // value_or turns missing params into an invalid QVariant, so losing them shows up as a
        // failed comparison.
        QCOMPARE(core()->getCurrentParams().value_or(QVariant()), QVariant(QVariantMap{{"a", 1}}));
    }

    void reloadUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("loaded"); // "www" for the sample start page, "" for no load
        QTest::newRow("https location") << "https://127.0.0.1:8443/dev.html"
                                        << "https://127.0.0.1:8443/dev.html";
        QTest::newRow("http location") << "http://127.0.0.1/a?b=1"
                                       << "http://127.0.0.1/a?b=1";
        // The scheme is compared with case. Text that does not start with a lower-case http
        // location counts as a page name and leads to the sample start page.
        QTest::newRow("scheme in capitals is no http") << "HTTP://127.0.0.1/X"
                                                       << "www";
        QTest::newRow("a page name") << "index.html"
                                     << "www";
        QTest::newRow("any other text") << "other.html?x"
                                        << "www";
        // A well-formed location that access rules refuse loads nothing; it does not fall back to
        // the sample page.
        QTest::newRow("host not on the access list") << "https://elsewhere.example/"
                                                     << "";
        // The space in the host makes the address invalid. It begins like a location, though, so
        // it is not treated as a page name either.
        QTest::newRow("not a location") << "http://a b/"
                                        << "";
    }
    void reloadUrl() {
        QFETCH(QString, text);
        QFETCH(QString, loaded);
        const PageInfoPtr page = core()->getCurrentPage();
        const QString recordUrl = page->url;
        const qsizetype loadsBefore = webView(page)->loads.size();
        core()->reloadURL(text);
        if (loaded.isEmpty()) {
            QCOMPARE(webView(page)->loads.size(), loadsBefore);
        } else {
            QCOMPARE(webView(page)->loads.size(), loadsBefore + 1);
            QCOMPARE(webView(page)->loads.last(), loaded == "www" ? sampleStartPage() : QUrl(loaded));
        }
        // Only the web view moves to the new address. The page's record keeps the url it was
        // opened with, and no params are added.
        QCOMPARE(page->url, recordUrl);
        QCOMPARE(page->params.has_value(), false);
    }

    void scannedPicture_data() {
        QTest::addColumn<QString>("code"); // empty: a picture without a code
        QTest::addColumn<QString>("loaded");
        QTest::newRow("https location") << "https://127.0.0.1:8443/scan.html"
                                        << "https://127.0.0.1:8443/scan.html";
        // Unlike reloadURL, which answers such text with the sample start page, a scan loads
        // nothing unless the code holds a lower-case location.
        QTest::newRow("scheme in capitals") << "HTTPS://127.0.0.1:8443/SCAN"
                                            << "";
        // The Chinese characters also show that the text survives encoding and decoding, since the
        // log has to contain it unchanged.
        QTest::newRow("text without a location") << "hello 你好"
                                                 << "";
        QTest::newRow("no code in the picture") << ""
                                                << "";
    }
    void scannedPicture() {
        QFETCH(QString, code);
        QFETCH(QString, loaded);
        QString picture;
        // The blank picture is drawn here, so this row runs without the qrencode tool.
        if (code.isEmpty()) {
            picture = pictures_.filePath(QStringLiteral("blank.png"));
            QImage blank(200, 200, QImage::Format_RGB32);
            blank.fill(Qt::white);
            QVERIFY(blank.save(picture));
        } else {
            picture = qrPicture(code);
            QVERIFY2(!picture.isEmpty(), "qrencode is missing (scripts/install-deps.sh installs it)");
        }
        const PageInfoPtr page = core()->getCurrentPage();
        const qsizetype loadsBefore = webView(page)->loads.size();
        core()->scanCode();
        QrDecoderViewController *scanner = presentedScanner();
        QVERIFY(scanner);
        // Hands the file straight to the scanner, without the album in between.
        scanner->readPictureFile(picture);
        // Checked without waiting: the scanner has to be dismissed by the time the picture has
        // been read. The cancel tests below allow time for it.
        QVERIFY(!core()->presentedViewController());
        QCOMPARE(webView(page)->loads.size(), loadsBefore + (loaded.isEmpty() ? 0 : 1));
        if (!loaded.isEmpty())
            QCOMPARE(webView(page)->loads.last(), QUrl(loaded));
        // QStringList::contains compares whole entries, so the decoded text has to be a log line
        // of its own with nothing around it.
        if (!code.isEmpty())
            QVERIFY(log_.contains(code));
        // A picture without a code is not left without a word: the page below tells the user.
        const QQuickItem *alert =
            QuickItems::findVisible(window()->contentItem(), QStringLiteral("alertTitle"));
        QCOMPARE(alert ? alert->property("text").toString() : QString(),
                 code.isEmpty() ? QrDecoderViewController::noCodeTitle : QString());
        // The message names the picture by its file name alone, without the folder.
        if (code.isEmpty())
            QCOMPARE(QuickItems::findVisible(window()->contentItem(), QStringLiteral("alertMessage"))
                         ->property("text")
                         .toString(),
                     QStringLiteral("blank.png"));
    }

    // The album takes the scanner's whole screen below the status bar, its own bars in place of the
    // scanner's (one cancel on the screen, not two); closing it brings the scanner's bar back.
    void albumCoversTheScannersBar() {
        core()->scanCode();
        QrDecoderViewController *scanner = presentedScanner();
        QVERIFY(scanner);
        auto *wrapper = qobject_cast<NavigationController *>(core()->presentedViewController());
        // The scanner slides in. The album's position is measured on the screen below, so the
        // scanner has to be at rest first.
        QTRY_VERIFY(wrapper->view()->x() == 0 && wrapper->view()->y() == 0);
        scanner->pickPicture();
        QVERIFY(wrapper->isNavigationBarHidden());
        QQuickItem *album = QuickItems::findVisible(window()->contentItem(), QStringLiteral("album"));
        QVERIFY(album);
        // 20 is the height of the status bar, the difference between the 667 high screen and the
        // 647 high view.
        QTRY_COMPARE(album->mapToScene(QPointF(0, 0)).y(), 20.0);
        // Closes the album alone; the scanner stays presented and gets its bar back. It is
        // cancelled separately afterwards.
        scanner->album()->close();
        QVERIFY(!wrapper->isNavigationBarHidden());
        scanner->cancel();
        QTRY_VERIFY(!core()->presentedViewController());
    }

    void cancelledScanChangesNothing() {
        const PageInfoPtr page = core()->getCurrentPage();
        const qsizetype loadsBefore = webView(page)->loads.size();
        core()->scanCode();
        QVERIFY(presentedScanner());
        presentedScanner()->cancel();
        // Dismissal may take a moment after cancel, so the load count is compared only once the
        // scanner has gone.
        QTRY_VERIFY(!core()->presentedViewController());
        QCOMPARE(webView(page)->loads.size(), loadsBefore);
    }
};

// The test class is declared in a source file and carries Q_OBJECT, so the moc output has to be
// included after it.
LUMO_TEST_MAIN(DebugShellTest)
#include "tst_debugshell.moc"
