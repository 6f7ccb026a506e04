#include "plugins/scanners/ScanViewController.h"

#include "platform/storage/ApplicationFolders.h"
#include "platform/camera/CameraImageProvider.h"
#include "platform/camera/CameraSource.h"
#include "platform/views/DeviceScreen.h"
#include "platform/camera/FrameReader.h"
#include "platform/views/NavigationController.h"
#include "platform/views/QuickEngine.h"

#include <QFileInfo>
#include <QQuickItem>

std::shared_ptr<ScanViewController> ScanViewController::create(ResultCallback callback) {
    return ViewController::create<ScanViewController>(std::move(callback));
}

ScanViewController::ScanViewController(ResultCallback callback)
    : callback_(std::move(callback)), reader_(new FrameReader(CodeReader::Kinds::ScanView, this)) {
    connect(reader_, &FrameReader::codeRead, this, &ScanViewController::codeRead);
}

ScanViewController::~ScanViewController() = default;

QString ScanViewController::imageSource(const QString &name) {
    const QString own = ApplicationFolders::appDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (QFileInfo(own).isFile())
        return QUrl::fromLocalFile(own).toString();
    return QStringLiteral("qrc:/lumo/plugins/scanners/qml/images/%1.png").arg(name);
}

QQuickItem *ScanViewController::createView() {
    auto *root = new QQuickItem;
    QVariantMap images;
    for (const char *name : {"ScanQR1", "ScanQR2", "ScanQR3", "ScanQR4", "QRCodeScanLine", "Down",
                             "Flashlight_N", "Flashlight_H"})
        images.insert(QLatin1String(name), imageSource(QLatin1String(name)));
    screen_ = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/plugins/scanners/qml/ScanView.qml")), root,
                                  {{QStringLiteral("images"), images},
                                   {QStringLiteral("hint"), hintText},
                                   {QStringLiteral("scanLineMs"), scanLineCrossingMs}});
    if (!screen_)
        return root;
    screen_->setParent(root);
    QuickEngine::fillParent(screen_);
    connect(screen_, SIGNAL(backTapped()), this, SLOT(back()));
    connect(screen_, SIGNAL(torchTapped()), this, SLOT(toggleTorch()));
    connect(screen_, &QQuickItem::widthChanged, this, &ScanViewController::applyLayout);
    connect(screen_, &QQuickItem::heightChanged, this, &ScanViewController::applyLayout);
    connect(&CameraSource::shared(), &CameraSource::frameChanged, this, &ScanViewController::showFrame);
    connect(&CameraSource::shared(), &CameraSource::torchChanged, this, &ScanViewController::showTorch);
    applyLayout();
    return root;
}

void ScanViewController::applyLayout() {
    if (!screen_)
        return;
    layout_ = ScanViewLayout::forScreen(screen_->size());
    screen_->setProperty("frameRect", layout_.frame);
    screen_->setProperty("hintRect", layout_.hint);
    screen_->setProperty("backButtonRect", layout_.backButton);
    screen_->setProperty("backLabelRect", layout_.backLabel);
    screen_->setProperty("torchButtonRect", layout_.torchButton);
    screen_->setProperty("torchLabelRect", layout_.torchLabel);
}

void ScanViewController::viewWillAppear() {
    if (DeviceScreen *screen = DeviceScreen::main()) {
        statusBarWasHidden_ = screen->isStatusBarHidden();
        screen->setStatusBarHidden(true);
    }
    CameraSource::shared().setUsingFrontCamera(false);
    reader_->setActive(true);
}

void ScanViewController::viewDidDisappear() {
    reader_->setActive(false);
    if (DeviceScreen *screen = DeviceScreen::main())
        screen->setStatusBarHidden(statusBarWasHidden_);
}

bool ScanViewController::isReading() const {
    return reader_->isActive();
}

bool ScanViewController::isTorchOn() const {
    return CameraSource::shared().isTorchOn();
}

void ScanViewController::showFrame() {
    if (screen_ && reader_->isActive())
        screen_->setProperty("picture",
                             CameraImageProvider::pictureSource(CameraSource::shared().frameNumber()));
}

void ScanViewController::showTorch(bool on) {
    if (screen_)
        screen_->setProperty("torchOn", on);
}

void ScanViewController::toggleTorch() {
    CameraSource &camera = CameraSource::shared();
    if (camera.hasTorch())
        camera.setTorchOn(!camera.isTorchOn());
}

void ScanViewController::codeRead(const QString &text) {
    if (closing_)
        return;
    reader_->setActive(false);
    if (callback_)
        callback_(text);
    close();
}

void ScanViewController::back() {
    if (closing_)
        return;
    reader_->setActive(false);
    close();
}

void ScanViewController::close() {
    closing_ = true;
    if (NavigationController *stack = navigationController(); stack && stack->topViewController() == this) {
        stack->popViewController(true);
        return;
    }
    dismissViewController(true);
}
