#pragma once

#include <QObject>
#include <QString>

#include <memory>

class DeviceScreen;
class LumoCoreViewController;
struct DeviceProfile;

// Starts the application: the window (the simulated screen), the first page and the page
// controller; posts the application's lifecycle notifications.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(const DeviceProfile &profile);
    ~AppDelegate() override;

    // Replaces the configuration's start page of the first page.
    void setStartPageOverride(const QString &startPage) { startPageOverride_ = startPage; }
    bool didFinishLaunching();
    void launchApp();

    DeviceScreen *window() const { return window_.get(); }
    LumoCoreViewController *pageController() const;

    static inline const char *didBecomeActive = "UIApplicationDidBecomeActiveNotification";
    static inline const char *willResignActive = "UIApplicationWillResignActiveNotification";
    static inline const char *didEnterBackground = "UIApplicationDidEnterBackgroundNotification";
    static inline const char *willEnterForeground = "UIApplicationWillEnterForegroundNotification";
    static inline const char *willTerminate = "UIApplicationWillTerminateNotification";

private:
    void applicationStateChanged(Qt::ApplicationState state);
    void applicationWillTerminate();

    std::unique_ptr<DeviceScreen> window_;
    Qt::ApplicationState lastState_ = Qt::ApplicationInactive;
    bool terminated_ = false;
    QString startPageOverride_;
};
