#pragma once

#include "platform/DeviceProfile.h"
#include "platform/StatusBarMessage.h"
#include "platform/ViewController.h"

#include <QImage>
#include <QObject>

#include <memory>

class QQuickItem;
class QQuickWindow;

// The simulated device screen: a window of the profile's size in points, a status bar along its
// top and the root view controller below it.
class DeviceScreen : public QObject {
    Q_OBJECT
public:
    explicit DeviceScreen(const DeviceProfile &profile);
    ~DeviceScreen() override;

    QQuickWindow *window() const { return window_.get(); }

    ViewController *rootViewController() const { return root_.get(); }
    void setRootViewController(ViewControllerPtr controller);

    // The message bar laid over the status bar.
    StatusBarMessage *statusBarMessage() const { return statusBarMessage_; }

    bool isStatusBarHidden() const;
    void setStatusBarHidden(bool hidden);

    void show();
    QImage grab() const;

    // The screen of the running application, if one has been made.
    static DeviceScreen *main();

private:
    void layout();

    std::unique_ptr<QQuickWindow> window_;
    QQuickItem *statusBar_ = nullptr;
    // A child, so that it outlives the window whose bar shows it.
    StatusBarMessage *statusBarMessage_ = new StatusBarMessage(this);
    QQuickItem *messageBar_ = nullptr;
    QQuickItem *content_ = nullptr;
    ViewControllerPtr root_;
};
