/*
 * Builds the window of a simulated device and keeps the sizes within it in step. A change of zoom,
 * orientation or frame mark goes through setZoom, which fixes the window's size, scales the screen
 * item and ends in layout; layout places the bars, the content area and the root view in unscaled
 * points. Keys pressed in the window arrive through an event filter. The screens alive are kept in
 * a list, by which the screen of an item is found.
 */
#include "platform/views/DeviceScreen.h"

#include "platform/storage/ApplicationInfo.h"
#include "platform/views/BuiltInPicture.h"
#include "platform/views/QuickEngine.h"
#include "platform/views/ScreenScale.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
// Taken by the first screen made while it is null. When that screen ends it is null again, even if
// other screens remain, until another is made.
DeviceScreen *mainScreen = nullptr;
QList<DeviceScreen *> screens;
} // namespace

DeviceScreen::DeviceScreen(const DeviceProfile &profile)
    : window_(new QQuickWindow), screenSize_(profile.screenSize) {
    window_->setColor(Qt::white);
    const QString name = ApplicationInfo::current().displayName();
    window_->setTitle(
        QStringLiteral("%1 (%2)").arg(name.isEmpty() ? QStringLiteral("Lumo") : name, profile.name));
    window_->setIcon(QIcon(QPixmap::fromImage(
        BuiltInPicture::read(QStringLiteral(":/lumo/platform/views/qml/images/WindowIcon.png")))));
    window_->installEventFilter(this);
    screen_ = new QQuickItem(window_->contentItem());
    // Scaling from the top left keeps the screen's corner in place at every zoom; from the centre
    // it would drift away from the window's edge.
    screen_->setTransformOrigin(QQuickItem::TopLeft);
    screen_->setClip(true);
    statusBar_ =
        QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/platform/views/qml/StatusBar.qml")), screen_,
                            {{QStringLiteral("clock"), QVariant::fromValue(statusBarClock_)}});
    // The content stays at z 0, so the bar is drawn above the pages, and the message one step
    // above the bar.
    if (statusBar_)
        statusBar_->setZ(2000);
    messageBar_ =
        QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/platform/views/qml/StatusBarMessage.qml")),
                            screen_, {{QStringLiteral("message"), QVariant::fromValue(statusBarMessage_)}});
    if (messageBar_)
        messageBar_->setZ(2001);
    content_ = new QQuickItem(screen_);
    // Must follow the making of content_: setZoom ends in layout, which uses it without a null
    // check.
    setZoom(fittingZoom(screenSize_.height(), displayHeight()));
    if (!mainScreen)
        mainScreen = this;
    screens << this;
}

DeviceScreen::~DeviceScreen() {
    if (mainScreen == this)
        mainScreen = nullptr;
    screens.removeOne(this);
    if (root_ && root_->isViewLoaded())
        root_->view()->setParentItem(nullptr);
}

DeviceScreen *DeviceScreen::main() {
    return mainScreen;
}

// Walks up from the item, so the nearest screen around it wins. The frame mark hangs on the
// window's content item beside the screen, so it belongs to none and gives null.
DeviceScreen *DeviceScreen::holding(const QQuickItem *item) {
    for (; item; item = item->parentItem())
        for (DeviceScreen *screen : std::as_const(screens))
            if (screen->screen_ == item)
                return screen;
    return nullptr;
}

void DeviceScreen::setRootViewController(ViewControllerPtr controller) {
    if (root_ && root_->isViewLoaded())
        root_->view()->setParentItem(nullptr);
    // The old view has left the content area by now, as root_ is the only way here to reach it. A
    // null controller leaves the area empty.
    root_ = std::move(controller);
    if (root_)
        root_->view()->setParentItem(content_);
    layout();
}

bool DeviceScreen::isStatusBarHidden() const {
    return !statusBar_ || !statusBar_->isVisible();
}

void DeviceScreen::setStatusBarHidden(bool hidden) {
    if (statusBar_)
        statusBar_->setVisible(!hidden);
    layout();
}

// The steps ascend, so the last one that fits is the largest. A screen 1366 high on a display of
// 1024 has 944 available: 67 % takes 915 and fits, 75 % takes 1024.5 and does not, so 67 is
// returned. When no step fits, the smallest is returned all the same.
int DeviceScreen::fittingZoom(qreal screenHeight, int displayHeight) {
    const int available = displayHeight - displayMargin;
    int fitting = zoomSteps.constFirst();
    for (int step : zoomSteps)
        if (step <= 100 && screenHeight * step / 100 <= available)
            fitting = step;
    return fitting;
}

int DeviceScreen::displayHeight() const {
    const QScreen *display = window_->screen();
    if (!display || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return defaultDisplayHeight;
    // fittingZoom takes the margin off again, so the available height counts in full: 1000 becomes
    // 1080 here and 1000 there.
    return display->availableGeometry().height() + displayMargin;
}

void DeviceScreen::setZoom(int percent) {
    // Only the range is enforced: 30 becomes 50, while 95 stays 95 though it is no step.
    percent = std::clamp(percent, zoomSteps.constFirst(), zoomSteps.constLast());
    zoom_ = percent;
    // Whole pixels that the screen covers entirely: a last part of a pixel is cut off rather than
    // left as a sliver of the window beside everything on the screen.
    const QSizeF zoomed = screenSize_ * zoom_ / 100.0;
    // The band is added after the zoom and keeps its height at every step. At 67 % a width of 375
    // gives 251.25, cut to 251.
    const QSize size =
        QSize(int(std::floor(zoomed.width())), int(std::floor(zoomed.height()))) + QSize(0, frameHeight());
    // Equal limits leave the user no room to resize the window by hand.
    window_->setMinimumSize(size);
    window_->setMaximumSize(size);
    window_->resize(size);
    screen_->setScale(zoom_ / 100.0);
    ScreenScale::instance().set(zoom_ / 100.0, window_->devicePixelRatio());
    layout();
}

void DeviceScreen::setLandscape(bool landscape) {
    // Transposing is a toggle: without this return, asking twice for landscape would turn the size
    // back to portrait.
    if (landscape == landscape_)
        return;
    landscape_ = landscape;
    screenSize_.transpose();
    setZoom(zoom_);
    // Sent last, so that listeners find the new size already laid out.
    emit orientationChanged(landscape_);
}

void DeviceScreen::zoomIn() {
    // The first step above the zoom: 100 goes to 110, 95 to 100, and 200 stays.
    const auto next = std::upper_bound(zoomSteps.cbegin(), zoomSteps.cend(), zoom_);
    setZoom(next == zoomSteps.cend() ? zoomSteps.constLast() : *next);
}

void DeviceScreen::zoomOut() {
    // The first step not below the zoom; the one before it is the next smaller: both 100 and 95 go
    // to 90, and 50 stays.
    const auto next = std::lower_bound(zoomSteps.cbegin(), zoomSteps.cend(), zoom_);
    setZoom(next == zoomSteps.cbegin() ? zoomSteps.constFirst() : *std::prev(next));
}

// Returning true keeps a handled key from the window and whatever has the focus in it; all other
// events pass on.
bool DeviceScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched != window_.get() || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so Ctrl with that key alone arrives as
    // this one.
    case Qt::Key_Equal:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    case Qt::Key_0:
        setZoom(100);
        return true;
    case Qt::Key_Left:
        setLandscape(true);
        return true;
    case Qt::Key_Right:
        setLandscape(false);
        return true;
    default:
        return false;
    }
}

void DeviceScreen::layout() {
    const qreal width = screenSize_.width();
    // A missing bar counts as hidden, so the height is read only from a bar that exists.
    const qreal top = isStatusBarHidden() ? 0 : statusBar_->height();
    screen_->setSize(screenSize_);
    screen_->setY(frameHeight());
    // The mark lies outside the scaled screen item, so its width has the zoom worked in here.
    if (frameMark_)
        frameMark_->setSize(QSizeF(screenSize_.width() * zoom_ / 100.0, frameHeight()));
    if (statusBar_)
        statusBar_->setWidth(width);
    if (messageBar_)
        messageBar_->setWidth(width);
    content_->setPosition(QPointF(0, top));
    content_->setSize(QSizeF(width, screenSize_.height() - top));
    if (root_ && root_->isViewLoaded())
        root_->view()->setSize(content_->size());
}

void DeviceScreen::setFrameMark(const QString &text) {
    if (text.isEmpty()) {
        delete frameMark_;
        // frameHeight tells by this pointer whether there is a band, so it must not outlive the
        // mark.
        frameMark_ = nullptr;
    } else if (frameMark_) {
        frameMark_->setProperty("text", text);
    } else {
        frameMark_ = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/platform/views/qml/FrameMark.qml")),
                                         window_->contentItem(), {{QStringLiteral("text"), text}});
        if (frameMark_)
            frameMark_->setObjectName(QStringLiteral("frameMark"));
    }
    // The band changes the window's height, which setZoom works out anew.
    setZoom(zoom_);
}

QString DeviceScreen::frameMark() const {
    return frameMark_ ? frameMark_->property("text").toString() : QString();
}

int DeviceScreen::frameHeight() const {
    return frameMark_ ? frameMarkHeight : 0;
}

// A window's first frame keeps the main thread waiting until it is drawn (Qt's threaded render loop),
// and drawing text and pictures the first time prepares their shaders: with a software GL 10-15 ms on the
// way to the first page. So the first frame shows the background alone, as a bare web view's window
// does, and the screen follows in the next frame, which the main thread does not wait for.
void DeviceScreen::show() {
    if (!window_->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        // Opacity leaves the items' visibility alone; hiding the parent would make
        // isStatusBarHidden answer true.
        window_->contentItem()->setOpacity(0);
        // The signal can come from the render thread, so the call is queued to this object's
        // thread; it is needed for one frame only.
        connect(window_.get(), &QQuickWindow::frameSwapped, this, &DeviceScreen::showContent,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    window_->show();
}

void DeviceScreen::showContent() const {
    window_->contentItem()->setOpacity(1);
}

// The simulated screen at one point to one pixel, whatever the zoom.
QImage DeviceScreen::grab() const {
    // A grab before the first frame has been swapped would otherwise catch the bare background.
    showContent();
    QImage image = window_->grabWindow();
    if (image.isNull())
        return image;
    if (frameHeight() > 0) {
        const qreal ratio = image.devicePixelRatio();
        // The image is in device pixels: at a ratio of 2 the band of 24 takes 48 rows.
        image = image.copy(0, qRound(frameHeight() * ratio), image.width(),
                           image.height() - qRound(frameHeight() * ratio));
        image.setDevicePixelRatio(ratio);
    }
    if (zoom_ == 100)
        return image;
    // Cutting to whole pixels shifts the proportions a little, so the aspect ratio is ignored to
    // get the exact size: at 67 % and a ratio of 1, 251 pixels become 375 again.
    return image.scaled(screenSize_.toSize() * image.devicePixelRatio(), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

// The mapping takes in zoom and band: at 50 % with a mark, the point (100, 200) lies at (50, 124).
QPointF DeviceScreen::toScene(const QPointF &screenPoint) const {
    return screen_ ? screen_->mapToScene(screenPoint) : screenPoint;
}
