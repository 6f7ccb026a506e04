#pragma once

#include <QObject>
#include <QString>

#include <memory>

class DeviceScreen;
class LumoCoreViewController;
struct DeviceProfile;

// Starts the application: the window (the simulated screen), the first page and the page
// controller; posts the application's lifecycle notifications. In the window, Alt+Left goes back
// (in the top page's own history, else pops the top page) and F5 refreshes the top page.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(const DeviceProfile &profile);
    ~AppDelegate() override;

    // Replaces the configuration's start page of the first page.
    void setStartPageOverride(const QString &startPage) { startPageOverride_ = startPage; }
    // Whether the debug button floats over the pages; set before launching.
    void setDebugButtonShown(bool shown) { debugButtonShown_ = shown; }
    bool didFinishLaunching();
    void launchApp();

    DeviceScreen *window() const { return window_.get(); }
    LumoCoreViewController *pageController() const;
    // Whether the first page's start page was found and its load did not fail.
    bool startPageFound() const;

    // A file of the application's www/ changed: the top page loads again.
    void reloadTopPageAfterChange(const QString &file);

    static inline const char *didBecomeActive = "UIApplicationDidBecomeActiveNotification";
    static inline const char *willResignActive = "UIApplicationWillResignActiveNotification";
    static inline const char *didEnterBackground = "UIApplicationDidEnterBackgroundNotification";
    static inline const char *willEnterForeground = "UIApplicationWillEnterForegroundNotification";
    static inline const char *willTerminate = "UIApplicationWillTerminateNotification";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void goBack();
    void refreshTopPage();
    void applicationStateChanged(Qt::ApplicationState state);
    void applicationWillTerminate();

    std::unique_ptr<DeviceScreen> window_;
    Qt::ApplicationState lastState_ = Qt::ApplicationInactive;
    bool terminated_ = false;
    QString startPageOverride_;
    bool debugButtonShown_ = true;
};
