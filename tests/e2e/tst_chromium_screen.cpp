// A Chromium page in the device screen, in a window: drawn from the browser's frames over the screen
// below the status bar, and drawn again at its new shape when the screen turns.
#include "../support/TestApplication.h"
#include "core/ChromiumWebView.h"
#include "platform/chromium/ChromiumBrowser.h"
#include "platform/device/DeviceProfile.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/DeviceScreen.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace {

// The zero margins and full height spread the blue over the whole view, so one pixel near a corner
// tells how far the page reaches.
const QString bluePage =
    QStringLiteral("<!doctype html><meta name='viewport' content='width=device-width'>"
                   "<style>html, body { margin: 0; height: 100%; background: rgb(0, 0, 255); }</style>");

// Ranges instead of equality let slightly altered colours pass. White still fails, because its red
// is 255.
bool isBlue(QRgb pixel) {
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

} // namespace

class ChromiumScreenTest : public QObject {
    Q_OBJECT

    ChromiumBrowser *browser_ = nullptr;

private slots:
    void initTestCase() {
        QString error;
        browser_ = ChromiumBrowser::start(ApplicationFolders::homeDir(), &error);
        QVERIFY2(browser_, qPrintable(error));
        // Waiting for either outcome ends the wait early on a failure; the next check tells which
        // one came.
        QTRY_VERIFY_WITH_TIMEOUT(browser_->isStarted() || browser_->hasFailed(), 30000);
        QVERIFY(browser_->isStarted());
    }

    void thePageIsDrawnAndTurns() {
        DeviceScreen screen(DeviceProfile::phone());
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.window()));
        auto view = std::make_unique<ChromiumWebView>(browser_->client());
        bool loaded = false;
        connect(view.get(), &WebView::loadFinished, this, [&loaded](const QUrl &, bool ok) { loaded = ok; });
        view->item()->setParentItem(screen.contentItem());
        view->loadHtml(bluePage, QUrl());
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);
        // Below the status bar, to the screen's bottom right corner.
        QTRY_VERIFY_WITH_TIMEOUT(isBlue(screen.grab().pixel(370, 660)), 10000);
        QVERIFY(!isBlue(screen.grab().pixel(187, 10)));

        screen.setLandscape(true);
        // In portrait the screen is 375 wide, so x = 660 is blue only once the page is drawn at
        // its landscape width.
        QTRY_VERIFY_WITH_TIMEOUT(isBlue(screen.grab().pixel(660, 350)), 10000);
        QVariant width;
        view->evaluateScript(QStringLiteral("innerWidth + 'x' + innerHeight"),
                             [&width](const QVariant &result) { width = result; });
        // The landscape screen is 667x375; the status bar's 20 leaves the page a height of 355.
        QTRY_COMPARE_WITH_TIMEOUT(width.toString(), QStringLiteral("667x355"), 10000);
        // The callbacks refer to loaded and width, which were declared after the view and would be
        // destroyed before it, so the view goes first.
        view.reset();
    }
};

LUMO_TEST_MAIN(ChromiumScreenTest)
#include "tst_chromium_screen.moc"
