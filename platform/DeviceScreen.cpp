/*
 * Builds the window that stands for a device's screen and keeps its parts arranged. The
 * constructor creates the two bars and the content item, and layout() then places them whenever
 * the window's size, the status bar's visibility or the root controller changes. The root
 * controller's view lives inside the content item, so it gets the space the status bar leaves.
 */
#include "platform/DeviceScreen.h"

#include "platform/QuickEngine.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {
DeviceScreen *mainScreen = nullptr;
} // namespace

DeviceScreen::DeviceScreen(const DeviceProfile &profile) : window_(new QQuickWindow) {
    const QSize size = profile.screenSize.toSize();
    window_->resize(size);
    window_->setMinimumSize(size);
    window_->setMaximumSize(size);
    window_->setColor(Qt::white);
    window_->setTitle(QStringLiteral("Lumo (%1)").arg(profile.name));
    statusBar_ = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/platform/qml/StatusBar.qml")),
                                     window_->contentItem());
    // Either bar may be null when its QML cannot be created, so each use checks first. The message
    // bar's higher z puts it over the status bar, and both lie over the content.
    if (statusBar_)
        statusBar_->setZ(2000);
    messageBar_ = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/platform/qml/StatusBarMessage.qml")),
                                      window_->contentItem(),
                                      {{QStringLiteral("message"), QVariant::fromValue(statusBarMessage_)}});
    if (messageBar_)
        messageBar_->setZ(2001);
    content_ = new QQuickItem(window_->contentItem());
    content_->setObjectName(QStringLiteral("screenContent"));
    connect(window_.get(), &QQuickWindow::widthChanged, this, &DeviceScreen::layout);
    connect(window_.get(), &QQuickWindow::heightChanged, this, &DeviceScreen::layout);
    // layout() uses content_ without a check, so it may run only once that item exists.
    layout();
    // The first screen made becomes main(); a later one takes the place only after that one is
    // destroyed.
    if (!mainScreen)
        mainScreen = this;
}

DeviceScreen::~DeviceScreen() {
    if (mainScreen == this)
        mainScreen = nullptr;
    // The view is taken out of the content item before the window and its items go away.
    if (root_ && root_->isViewLoaded())
        root_->view()->setParentItem(nullptr);
}

DeviceScreen *DeviceScreen::main() {
    return mainScreen;
}

void DeviceScreen::setRootViewController(ViewControllerPtr controller) {
    if (root_ && root_->isViewLoaded())
        root_->view()->setParentItem(nullptr);
    root_ = std::move(controller);
    if (root_)
        root_->view()->setParentItem(content_);
    layout();
}

bool DeviceScreen::isStatusBarHidden() const {
    // A bar that could not be created counts as hidden, which lets layout() read its height
    // without a null check.
    return !statusBar_ || !statusBar_->isVisible();
}

void DeviceScreen::setStatusBarHidden(bool hidden) {
    if (statusBar_)
        statusBar_->setVisible(!hidden);
    layout();
}

void DeviceScreen::layout() {
    const qreal width = window_->width();
    const qreal top = isStatusBarHidden() ? 0 : statusBar_->height();
    if (statusBar_)
        statusBar_->setWidth(width);
    if (messageBar_)
        messageBar_->setWidth(width);
    content_->setPosition(QPointF(0, top));
    // With a 480 point high window and a 20 point bar, the content starts at y 20 and is 460 high.
    content_->setSize(QSizeF(width, window_->height() - top));
    if (root_ && root_->isViewLoaded())
        root_->view()->setSize(content_->size());
}

void DeviceScreen::show() {
    window_->show();
}

QImage DeviceScreen::grab() const {
    return window_->grabWindow();
}
