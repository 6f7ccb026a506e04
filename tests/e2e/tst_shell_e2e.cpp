// lumo-debug's window with real pages: Alt+Left goes back in the top page's own history before it
// pops the page stack.
#include "../support/TestApplication.h"
#include "app/AppDelegate.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"
#include "platform/device/DeviceProfile.h"
#include "platform/views/DeviceScreen.h"

#include <QQuickWindow>

class ShellTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppDelegate> app_;

    QQuickWindow *window() const { return app_->window()->window(); }
    LumoCoreViewController *core() const { return app_->pageController(); }
    // The document the top page's script sees, read afresh each time.
    QString topLocation() {
        LumoViewController *top = core()->getCurrentVC();
        if (top && top->webView())
            top->webView()->evaluateScript(QStringLiteral("location.pathname.split('/').pop()"),
                                           [this](const QVariant &result) { location_ = result.toString(); });
        return location_;
    }
    QString location_;
    QString readyState() {
        core()->getCurrentVC()->webView()->evaluateScript(
            QStringLiteral("document.readyState"),
            [this](const QVariant &result) { readyState_ = result.toString(); });
        return readyState_;
    }
    QString readyState_;

private slots:
    void altLeftGoesBackInThePageFirst() {
        app_ = std::make_unique<AppDelegate>(DeviceProfile::phone());
        app_->setStartPageOverride(QStringLiteral("links.html"));
        app_->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QTRY_COMPARE_WITH_TIMEOUT(topLocation(), QStringLiteral("links.html"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(readyState(), QStringLiteral("complete"), 20000);
        // A person follows an ordinary link inside the page (the engine skips, on the way back,
        // entries left without a gesture).
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(150, 300));
        QTRY_COMPARE_WITH_TIMEOUT(topLocation(), QStringLiteral("second.html"), 20000);
        QTest::keyClick(window(), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(topLocation(), QStringLiteral("links.html"), 20000);
        QCOMPARE(core()->pageStack().size(), 1);
        // Before the start page there is only the view's blank placeholder: the page stays.
        QTest::keyClick(window(), Qt::Key_Left, Qt::AltModifier);
        QTest::qWait(300);
        QCOMPARE(topLocation(), QStringLiteral("links.html"));
        QTRY_COMPARE_WITH_TIMEOUT(readyState(), QStringLiteral("complete"), 20000);
    }

    void cleanup() { app_.reset(); }
};

LUMO_TEST_MAIN(ShellTest)
#include "tst_shell_e2e.moc"
