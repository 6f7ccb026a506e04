// The application's lifecycle notifications, under the names pages written for the original
// platform register.
#include "../support/FakeWebView.h"
#include "../support/TestApplication.h"
#include "app/AppDelegate.h"
#include "core/ContainerViewController.h"
#include "core/NotificationCenter.h"
#include "platform/device/DeviceProfile.h"

class LifecycleTest : public QObject {
    Q_OBJECT

    static void changeState(Qt::ApplicationState state) {
        // Emitting the signal by its name runs the connected slots as a real change would. It does
        // not alter what qApp->applicationState() returns, so code under test has to use the
        // signal's argument.
        QMetaObject::invokeMethod(qApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, state));
    }

private slots:
    void stateChangesPostTheirNotifications() {
        // The factory is in place before the launch, so that web views made from then on are
        // fakes.
        ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });
        AppDelegate delegate(DeviceProfile::phone());
        delegate.launchApp();
        // Observing starts only after launchApp(), so whatever the launch posts is not counted.
        QStringList heard;
        const QStringList names = {
            "UIApplicationDidBecomeActiveNotification", "UIApplicationWillResignActiveNotification",
            "UIApplicationDidEnterBackgroundNotification", "UIApplicationWillEnterForegroundNotification",
            "UIApplicationWillTerminateNotification"};
        for (const QString &name : names)
            NotificationCenter::defaultCenter().addObserver(this, name,
                                                            [&](const Notification &n) { heard << n.name; });
        changeState(Qt::ApplicationActive);
        changeState(Qt::ApplicationInactive);
        // Hiding decides what the next activation posts: coming back from hidden gives
        // WillEnterForeground and then DidBecomeActive, while the first activation gave
        // DidBecomeActive alone. Four changes and the quit therefore make six names.
        changeState(Qt::ApplicationHidden);
        changeState(Qt::ApplicationActive);
        QMetaObject::invokeMethod(qApp, "aboutToQuit");
        // The observer writes to the local list by reference, so it has to go before the function
        // returns. QCOMPARE returns early on failure, hence the removal comes first.
        NotificationCenter::defaultCenter().removeObserver(this);
        QCOMPARE(heard, (QStringList{"UIApplicationDidBecomeActiveNotification",
                                     "UIApplicationWillResignActiveNotification",
                                     "UIApplicationDidEnterBackgroundNotification",
                                     "UIApplicationWillEnterForegroundNotification",
                                     "UIApplicationDidBecomeActiveNotification",
                                     "UIApplicationWillTerminateNotification"}));
    }
};

LUMO_TEST_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
