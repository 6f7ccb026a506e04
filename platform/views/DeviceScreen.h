#pragma once

#include "platform/device/DeviceProfile.h"
#include "platform/views/StatusBarClock.h"
#include "platform/views/StatusBarMessage.h"
#include "platform/views/ViewController.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <memory>

class QQuickItem;
class QQuickWindow;

// The simulated device screen: a window showing the profile's screen (its size in points) at a
// zoom, a status bar along its top and the root view controller below it. Ctrl+plus, Ctrl+minus
// and Ctrl+0 step the zoom; a screen too high for the display starts zoomed out to fit. Ctrl+Left
// turns the screen to landscape and Ctrl+Right back to portrait.
class DeviceScreen : public QObject {
    Q_OBJECT
public:
    // The zoom steps in percent, as browsers offer them.
    static inline const QList<int> zoomSteps{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200};
    // The display height the window fits when no real display says otherwise (offscreen runs).
    static constexpr int defaultDisplayHeight = 1024;
    // Kept free above and below the window for its title bar and the desktop's panels.
    static constexpr int displayMargin = 80;

    explicit DeviceScreen(const DeviceProfile &profile);
    ~DeviceScreen() override;

    // The largest step up to 100 % at which a screen of that height fits the display height.
    static int fittingZoom(qreal screenHeight, int displayHeight);

    int zoom() const { return zoom_; }
    void setZoom(int percent);
    void zoomIn();
    void zoomOut();

    QQuickWindow *window() const { return window_.get(); }
    // The simulated screen's item: its coordinates are the screen's points.
    QQuickItem *screenItem() const { return screen_; }
    // A point of the screen, in points, in the window's scene.
    QPointF toScene(const QPointF &screenPoint) const;

    bool isLandscape() const { return landscape_; }
    // Turns the screen: width and height trade places, and everything on it is laid out again.
    void setLandscape(bool landscape);
    // The screen's size in points as it stands now.
    QSizeF screenSize() const { return screenSize_; }

    ViewController *rootViewController() const { return root_.get(); }
    void setRootViewController(ViewControllerPtr controller);

    // The message bar laid over the status bar.
    StatusBarMessage *statusBarMessage() const { return statusBarMessage_; }
    StatusBarClock *statusBarClock() const { return statusBarClock_; }

    bool isStatusBarHidden() const;
    void setStatusBarHidden(bool hidden);

    // A mark on the window's frame, in a band above the simulated screen: never on the screen, nor
    // in its grabs. Empty: no band.
    void setFrameMark(const QString &text);
    QString frameMark() const;
    static constexpr int frameMarkHeight = 24;

    void show();
    // The simulated screen alone, without the window's frame.
    QImage grab() const;

    // The screen of the running application, if one has been made.
    static DeviceScreen *main();

signals:
    void orientationChanged(bool landscape);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showContent() const;
    void layout();
    int displayHeight() const;
    int frameHeight() const;

    std::unique_ptr<QQuickWindow> window_;
    QSizeF screenSize_;
    int zoom_ = 100;
    bool landscape_ = false;
    QQuickItem *screen_ = nullptr;
    QQuickItem *statusBar_ = nullptr;
    // A child, so that it outlives the window whose bar shows it.
    StatusBarMessage *statusBarMessage_ = new StatusBarMessage(this);
    StatusBarClock *statusBarClock_ = new StatusBarClock(this);
    QQuickItem *messageBar_ = nullptr;
    QQuickItem *content_ = nullptr;
    QQuickItem *frameMark_ = nullptr;
    ViewControllerPtr root_;
};
