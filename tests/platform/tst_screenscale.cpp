// The window's zoom as Qt Quick items read it: a thin line drawn at the hairline width shows as
// whole device pixels at every zoom, wherever it lies; a web view renders at the window's zoom
// unless its engine cannot zoom its page that far down, in whole pixels that keep the page's size.
#include <QtTest>

#include "platform/device/DeviceProfile.h"
#include "platform/views/DeviceScreen.h"
#include "platform/views/QuickEngine.h"
#include "platform/views/ScreenScale.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

class ScreenScaleTest : public QObject {
    Q_OBJECT

private slots:
    // A line one hairline high on the screen at each zoom, at a place where a line one point high
    // vanishes at 50 and 80 %: as many rows of the window as the hairline has device pixels, never none.
    void aHairlineKeepsWholeDevicePixels_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("rows");
        for (const int zoom : DeviceScreen::zoomSteps)
            QTest::addRow("%d %%", zoom) << zoom << std::max(1, qRound(zoom / 100.0));
    }
    void aHairlineKeepsWholeDevicePixels() {
        QFETCH(int, zoom);
        QFETCH(int, rows);
        DeviceScreen screen(DeviceProfile::phone());
        screen.setZoom(zoom);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.window()));
        auto *content =
            screen.window()->contentItem()->findChild<QQuickItem *>(QStringLiteral("screenContent"));
        QVERIFY(content);
        QQmlComponent component(&QuickEngine::engine());
        component.setData("import QtQuick\nimport Lumo.Views\n"
                          "Rectangle { y: 43.3; width: 100; height: ScreenScale.hairline; color: 'black' }",
                          QUrl());
        std::unique_ptr<QQuickItem> line(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(line, qPrintable(component.errorString()));
        line->setParentItem(content);

        const QImage image = screen.window()->grabWindow();
        const int x = qRound(50 * zoom / 100.0 * image.devicePixelRatio());
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
        // The software renderer (offscreen runs) may take one row more where an edge falls mid-pixel.
        const int least = rows * qRound(image.devicePixelRatio());
        QVERIFY2(dark >= least && dark <= least + 1, qPrintable(QString::number(dark)));
    }

    void aWebViewRendersAtTheZoom_data() {
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<qreal>("pageZoom");
        QTest::addColumn<qreal>("renderScale");
        QTest::newRow("80 %, page at its own size") << 0.8 << 1.0 << 0.8;
        QTest::newRow("150 %, page at its own size") << 1.5 << 1.0 << 1.5;
        QTest::newRow("80 %, wide page shown whole on the phone") << 0.8 << 375 / 980.0 << 0.8;
        QTest::newRow("50 %, wide page: past the engine's smallest zoom") << 0.5 << 0.25 << 1.0;
    }
    void aWebViewRendersAtTheZoom() {
        QFETCH(qreal, zoom);
        QFETCH(qreal, pageZoom);
        QFETCH(qreal, renderScale);
        QCOMPARE(ScreenScale::instance().renderScale(zoom, pageZoom), renderScale);
    }

    // The whole pixels a web view takes over an area: at least the area at the scale, and a height the
    // engine, zoomed so that the width is exact, reads as the area's height once it drops fractions.
    void aWebViewTakesWholePixels_data() {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("phone at 100 %") << QSizeF(375, 647) << 1.0;
        QTest::newRow("phone at 80 %") << QSizeF(375, 647) << 0.8;
        QTest::newRow("phone at 150 %") << QSizeF(375, 647) << 1.5;
        QTest::newRow("phone turned at 67 %") << QSizeF(667, 355) << 0.67;
        QTest::newRow("tablet at 90 %") << QSizeF(768, 1004) << 0.9;
        QTest::newRow("tablet turned at 90 %") << QSizeF(1024, 748) << 0.9;
        QTest::newRow("tablet turned at 80 %") << QSizeF(1024, 748) << 0.8;
    }
    void aWebViewTakesWholePixels() {
        QFETCH(QSizeF, area);
        QFETCH(qreal, scale);
        const QSizeF pixels = ScreenScale::instance().pixelSize(area.width(), area.height(), scale);
        QCOMPARE(pixels.width(), std::round(pixels.width()));
        QCOMPARE(pixels.height(), std::round(pixels.height()));
        QVERIFY(pixels.width() >= area.width() * scale - 1e-6);
        QVERIFY(pixels.height() >= area.height() * scale - 1e-6);
        QVERIFY(pixels.width() < area.width() * scale + 8);
        const qreal engineZoom = pixels.width() / area.width();
        QCOMPARE(std::floor(pixels.height() / engineZoom + 1e-9), area.height());
    }
};

QTEST_MAIN(ScreenScaleTest)
#include "tst_screenscale.moc"
