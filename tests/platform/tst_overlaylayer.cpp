// The overlay layer under sheets, alerts, menus and wheel panels: it lies over the device screen
// that holds the view, at the one overlay height; it ends with that screen; closing removes the
// layer and its item, at once or once the panel has slid away.
#include <QtTest>

#include "platform/views/AlertView.h"
#include "platform/views/OverlayLayer.h"
#include "platform/views/QuickEngine.h"

#include <QQuickItem>
#include <QTemporaryDir>

namespace {

// The layer with its protected operations open to the test.
class Overlay : public OverlayLayer {
public:
    using OverlayLayer::close;
    using OverlayLayer::Leave;
    using OverlayLayer::open;
};

// A window's root item, the device screen below it, and a page view on the screen.
struct Screen {
    QQuickItem root;
    QPointer<QQuickItem> screen = new QQuickItem(&root);
    QQuickItem *page = new QQuickItem(screen);
    Screen() {
        screen->setObjectName("deviceScreen");
        screen->setParent(&root);
        screen->setSize({375, 667});
        page->setParent(screen);
        page->setSize({375, 600});
    }
};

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

private slots:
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
