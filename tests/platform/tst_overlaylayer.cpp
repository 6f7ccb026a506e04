// The overlay layer under sheets, alerts, menus and wheel panels: it lies over the device screen
// that holds the view, at the one overlay height; it ends with that screen; closing removes the
// layer and its item, at once or once the panel has slid away; it tells what it shows and when it
// rests; the mouse wheel over it, or over a presented screen, never scrolls the page below.
#include <QtTest>

#include "platform/device/DeviceProfile.h"
#include "platform/views/ActionSheet.h"
#include "platform/views/AlertView.h"
#include "platform/views/DeviceScreen.h"
#include "platform/views/OverlayLayer.h"
#include "platform/views/QuickEngine.h"
#include "platform/views/ShownScreens.h"
#include "platform/views/ViewController.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

// The layer with its protected operations open to the test.
class Overlay : public OverlayLayer {
public:
    using OverlayLayer::close;
    using OverlayLayer::Leave;
    using OverlayLayer::open;
};

// A screen on no device screen, and a page view on it: overlays lie over its topmost item.
struct Screen {
    QQuickItem top;
    QPointer<QQuickItem> screen = &top;
    QQuickItem *page = new QQuickItem(&top);
    Screen() {
        top.setSize({375, 667});
        page->setParent(&top);
        page->setSize({375, 600});
    }
};

// A screen with nothing of its own, presented over another.
class PlainScreen : public ViewController {};

// The item of that name in the tree of visual children; null when none.
QQuickItem *itemNamed(QQuickItem *root, const QString &name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    return nullptr;
}

void processDeletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class OverlayLayerTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A panel that slides away when asked and says when it has.
    QUrl slidingPanel() {
        const QString path = dir_.filePath("Sliding.qml");
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write(
                "import QtQuick\nItem {\n    signal slidOut()\n    function slideOut() { away.start() }\n"
                "    Timer { id: away; interval: 50; onTriggered: parent.slidOut() }\n}\n");
        return QUrl::fromLocalFile(path);
    }

    QUrl qmlFile(const QString &name, const QByteArray &text) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write(text);
        return QUrl::fromLocalFile(path);
    }

    // A panel that slides in when told, and says when it is in.
    QUrl slidingInPanel() {
        return qmlFile("SlidingIn.qml", "import QtQuick\nItem {\n    signal slidIn()\n    signal slidOut()\n"
                                        "    function slideOut() { slidOut() }\n}\n");
    }

private slots:
    void tellsWhatItShowsAndWhenItRests() {
        Screen screen;
        QPointer<Overlay> overlay = new Overlay;
        QVERIFY(overlay->open(screen.page, slidingInPanel()));
        ShownScreens &screens = ShownScreens::instance();
        QPointer<QQuickItem> item = overlay->item();
        QSignalSpy shown(&screens, &ShownScreens::shown);
        QSignalSpy closed(&screens, &ShownScreens::closed);
        QVERIFY(screens.isShown(item));
        QVERIFY(screens.isMoving(item));
        QMetaObject::invokeMethod(item, "slidIn");
        QVERIFY(!screens.isMoving(item));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0), (QVariantList{"SlidingIn", true}));
        QVERIFY(overlay->close(Overlay::Leave::SlidingAway));
        QVERIFY(!screens.isShown(item));
        QCOMPARE(closed.size(), 2);
        QCOMPARE(closed.at(0), (QVariantList{"SlidingIn", false}));
        QCOMPARE(closed.at(1), (QVariantList{"SlidingIn", true}));
        QVERIFY(screens.isAtRest());
    }

    void wheelOverANativeScreenLeavesThePage_data() {
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("pageScrolls");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("overlay layer") << "overlay" << false;
        QTest::newRow("presented screen") << "presented" << false;
    }
    void wheelOverANativeScreenLeavesThePage() {
        QFETCH(QString, over);
        QFETCH(bool, pageScrolls);
        QQuickWindow window;
        // Never shown: the content item takes the size a shown window would give it.
        window.contentItem()->setSize({375, 667});
        auto *screen = new QQuickItem(window.contentItem());
        screen->setSize({375, 667});
        QQuickItem *page = QuickEngine::create(
            qmlFile("Page.qml",
                    "import QtQuick\nFlickable { width: 375; height: 667; contentHeight: 5000 }\n"),
            screen);
        QVERIFY(page);
        QPointer<Overlay> overlay = new Overlay;
        const auto presenter = ViewController::create<PlainScreen>();
        if (over == "overlay") {
            QVERIFY(overlay->open(page, qmlFile("Plain.qml", "import QtQuick\nItem {}\n")));
        } else if (over == "presented") {
            presenter->view()->setParentItem(screen);
            presenter->presentViewController(ViewController::create<PlainScreen>(), false);
        }
        const QPointF point(180, 400);
        QWheelEvent wheel(point, window.mapToGlobal(point), QPoint(), QPoint(0, -360), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &wheel);
        if (pageScrolls)
            QTRY_VERIFY(page->property("contentY").toReal() > 0);
        else
            QTest::qWait(300);
        QCOMPARE(page->property("contentY").toReal() > 0, pageScrolls);
        delete overlay;
        presenter->dismissViewController(false);
    }

    void liesOverTheDeviceScreenAtTheOverlayHeight() {
        Screen screen;
        QPointer<AlertView> alert = AlertView::show(screen.page, "Notice", "Text", {"OK"});
        QVERIFY(alert);
        QCOMPARE(alert->item()->parentItem(), screen.screen.data());
        QCOMPARE(alert->item()->z(), OverlayLayer::z);
        QCOMPARE(alert->item()->size(), QSizeF(375, 667));
        screen.screen->setHeight(1024);
        QCOMPARE(alert->item()->height(), 1024.0);
    }

    // Overlays and presented screens take their place from the device screen below its status
    // bar and keep it there as the screen turns: an alert and a full-screen screen fill it, a form
    // sheet on a tablet stays centred in it.
    void followsTheScreenAsItTurns_data() {
        QTest::addColumn<QString>("shown");
        QTest::newRow("alert") << "alert";
        QTest::newRow("presented screen") << "presented";
        QTest::newRow("form sheet on a tablet") << "form sheet";
    }
    void followsTheScreenAsItTurns() {
        QFETCH(QString, shown);
        const DeviceProfile before = DeviceProfile::current();
        DeviceProfile::setCurrent(shown == "form sheet" ? DeviceProfile::tablet() : DeviceProfile::phone());
        DeviceScreen device(DeviceProfile::current());
        const auto root = ViewController::create<PlainScreen>();
        device.setRootViewController(root);
        QPointer<AlertView> alert;
        const auto presented = ViewController::create<PlainScreen>();
        QQuickItem *item = nullptr;
        if (shown == "alert") {
            alert = AlertView::show(root->view(), "Notice", "Text", {"OK"});
            item = alert->item();
        } else {
            if (shown == "form sheet")
                presented->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
            root->presentViewController(presented, false);
            item = presented->view();
        }
        QQuickItem *screen = device.screenItem();
        for (const bool landscape : {true, false}) {
            device.setLandscape(landscape);
            const QRectF below(0, 20, screen->width(), screen->height() - 20);
            const QSizeF sheet = ViewController::formSheetSize;
            const QRectF expected =
                shown == "form sheet"
                    ? QRectF(below.center() - QPointF(sheet.width(), sheet.height()) / 2, sheet)
                    : below;
            QCOMPARE(item->mapRectToItem(screen, QRectF(QPointF(0, 0), item->size())), expected);
        }
        if (alert)
            alert->press(0);
        root->dismissViewController(false);
        DeviceProfile::setCurrent(before);
    }

    // An action sheet of six buttons is a phone held upright wide, centred, and in landscape its
    // rows get lower so that all of them lie between the status bar and the bottom edge.
    void actionSheetKeepsAPhonesWidthAndFitsWhenTurned() {
        DeviceScreen device(DeviceProfile::phone());
        const auto root = ViewController::create<PlainScreen>();
        device.setRootViewController(root);
        QPointer<ActionSheet> sheet = ActionSheet::show(
            root->view(), {"ASCII", "UTF-8", "UTF-16", "UTF-16 BE", "GB2312", "GB18030_2000"}, "取消", {});
        QVERIFY(sheet);
        // Its rows are laid out as the window draws.
        device.show();
        QVERIFY(QTest::qWaitForWindowExposed(device.window()));
        QQuickItem *screen = device.screenItem();
        const auto rectOf = [&](const char *name) {
            QQuickItem *part = itemNamed(sheet->item(), name);
            return part->mapRectToItem(screen, QRectF(QPointF(0, 0), part->size()));
        };
        for (const bool landscape : {false, true}) {
            device.setLandscape(landscape);
            QTRY_COMPARE(rectOf("actionSheetCancel").bottom(), screen->height() - 8);
            const QRectF cancel = rectOf("actionSheetCancel");
            QCOMPARE(cancel.width(), 375.0 - 16);
            QCOMPARE(cancel.center().x(), screen->width() / 2);
            QVERIFY(rectOf("actionSheetButton0").top() >= 20);
            QCOMPARE(rectOf("actionSheetButton5").height(), cancel.height());
        }
        sheet->choose(sheet->cancelIndex());
    }

    // A message longer than the screen scrolls in the panel: the panel, and so its buttons, stay on
    // the screen, below its status bar.
    void aLongMessageKeepsTheButtonsOnTheScreen() {
        Screen screen;
        const QString message = QStringList(300, QStringLiteral("A long message.")).join(QLatin1Char(' '));
        QPointer<AlertView> alert = AlertView::show(screen.page, "Notice", message, {"OK"});
        QVERIFY(alert);
        const auto onLayer = [&](const char *name) {
            const auto *part = alert->item()->findChild<QQuickItem *>(QString::fromLatin1(name));
            return part ? part->mapRectToItem(alert->item(), QRectF(QPointF(), part->size())) : QRectF();
        };
        const QRectF layer(QPointF(), alert->item()->size());
        // The texts' column as a window would lay it out before drawing it.
        auto *texts = alert->item()->findChild<QQuickItem *>(QStringLiteral("alertMessage"));
        QVERIFY(texts);
        texts->parentItem()->ensurePolished();
        QVERIFY(onLayer("alertPanel").height() > layer.height() / 2);
        QVERIFY(layer.contains(onLayer("alertPanel")));
        QVERIFY(layer.contains(onLayer("alertButtons")));
        QVERIFY(onLayer("alertMessage").height() > layer.height());
    }

    void endsWithTheScreen() {
        auto *screen = new Screen;
        QPointer<AlertView> alert = AlertView::show(screen->page, "Notice", "Text", {"OK"});
        QPointer<QQuickItem> item = alert->item();
        delete screen;
        QVERIFY(!alert);
        QVERIFY(!item);
    }

    void closingRemovesLayerAndItem() {
        Screen screen;
        int pressed = -1;
        QPointer<AlertView> alert = AlertView::show(screen.page, "Notice", "Text", {"No", "Yes"},
                                                    [&](int index) { pressed = index; });
        QPointer<QQuickItem> item = alert->item();
        alert->press(1);
        QCOMPARE(pressed, 1);
        QVERIFY(!item->isVisible());
        QVERIFY(!item->parentItem());
        alert->press(0); // a second press of a closed alert does nothing
        QCOMPARE(pressed, 1);
        processDeletions();
        QVERIFY(!alert);
        QVERIFY(!item);
    }

    void slidingAwayStaysDrawnUntilItHasSlid() {
        Screen screen;
        QPointer<Overlay> overlay = new Overlay;
        QVERIFY(overlay->open(screen.page, slidingPanel()));
        QPointer<QQuickItem> item = overlay->item();
        QVERIFY(overlay->isOpen());
        QVERIFY(overlay->close(Overlay::Leave::SlidingAway));
        QVERIFY(!overlay->isOpen());
        QVERIFY(!overlay->close(Overlay::Leave::AtOnce));
        QVERIFY(item->isVisible());
        QCOMPARE(item->parentItem(), screen.screen.data());
        QTRY_VERIFY(!overlay);
        QVERIFY(!item);
    }

    // The engine ends with the test program, so that the leak check at exit sees only real leaks.
    void cleanupTestCase() {
        processDeletions();
        QuickEngine::end();
    }

    void aViewOnADeviceScreenUsesThatScreenBelowItsStatusBar() {
        DeviceScreen device(DeviceProfile::phone());
        QQuickItem view(device.contentItem());
        QCOMPARE(DeviceScreen::holding(&view), &device);
        QCOMPARE(OverlayLayer::screenOf(&view), device.screenItem());
        QCOMPARE(OverlayLayer::areaOf(device.screenItem()), device.contentItem());
        QQuickItem beside(device.window()->contentItem());
        QVERIFY(!DeviceScreen::holding(&beside));
    }

    void aViewOnNoDeviceScreenUsesItsTopmostItem() {
        QQuickItem top;
        auto *view = new QQuickItem(&top);
        QCOMPARE(OverlayLayer::screenOf(view), &top);
        QPointer<Overlay> overlay = new Overlay;
        QVERIFY(!overlay->open(nullptr, slidingPanel()));
        QVERIFY(overlay->open(view, slidingPanel()));
        QCOMPARE(overlay->item()->parentItem(), &top);
        QCOMPARE(overlay->parent(), &top);
    }
};

QTEST_MAIN(OverlayLayerTest)
#include "tst_overlaylayer.moc"
