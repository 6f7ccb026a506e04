/*
 * Runs a one-shot scan screen: it delivers the first code to a callback and then leaves the
 * screen. createView loads the QML with its images and texts, and applyLayout places the parts
 * again whenever the size changes. Reading lasts from viewWillAppear until a code, a back tap or
 * the view's disappearance. Both ways out go through close, which sets closing_ so that later
 * codes and taps do nothing.
 */
#include "plugins/scanners/ScanViewController.h"

#include "platform/camera/CameraSource.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/DeviceScreen.h"
#include "platform/views/NavigationController.h"

#include <QFileInfo>
#include <QQuickItem>

std::shared_ptr<ScanViewController> ScanViewController::create(ResultCallback callback) {
    return ViewController::create<ScanViewController>(std::move(callback));
}

ScanViewController::ScanViewController(ResultCallback callback)
    : CameraScreen(CodeReader::Kinds::ScanView), callback_(std::move(callback)) {}

QString ScanViewController::imageSource(const QString &name) {
    const QString own = ApplicationFolders::appDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    // A plain file in the application folder replaces the built-in image of the same name; a
    // directory of that name does not count.
    if (QFileInfo(own).isFile())
        return QUrl::fromLocalFile(own).toString();
    return QStringLiteral("qrc:/lumo/plugins/scanners/qml/images/%1.png").arg(name);
}

QQuickItem *ScanViewController::createView() {
    QVariantMap images;
    for (const char *name : {"ScanQR1", "ScanQR2", "ScanQR3", "ScanQR4", "QRCodeScanLine", "Down",
                             "Flashlight_N", "Flashlight_H"})
        images.insert(QLatin1String(name), imageSource(QLatin1String(name)));
    QQuickItem *root = createScreen(QUrl(QStringLiteral("qrc:/lumo/plugins/scanners/qml/ScanView.qml")),
                                    {{QStringLiteral("images"), images},
                                     {QStringLiteral("hint"), hintText},
                                     {QStringLiteral("scanLineMs"), scanLineCrossingMs}});
    // Without a screen item there is nothing to connect or lay out, so the root is returned as it
    // is.
    if (!screen())
        return root;
    connect(screen(), SIGNAL(backTapped()), this, SLOT(back()));
    connect(screen(), SIGNAL(torchTapped()), this, SLOT(toggleTorch()));
    connect(screen(), &QQuickItem::widthChanged, this, &ScanViewController::applyLayout);
    connect(screen(), &QQuickItem::heightChanged, this, &ScanViewController::applyLayout);
    // The switch shows what the camera reports, so it also follows torch changes that did not come
    // from toggleTorch.
    connect(&CameraSource::shared(), &CameraSource::torchChanged, this, &ScanViewController::showTorch);
    // The size signals report only later changes, so the first layout is made by hand.
    applyLayout();
    return root;
}

void ScanViewController::applyLayout() {
    QQuickItem *shown = screen();
    if (!shown)
        return;
    // The frame and the other rectangles are computed in C++ from the screen size; QML just
    // receives them. The copy in layout_ is what layout() returns.
    layout_ = ScanViewLayout::forScreen(shown->size());
    shown->setProperty("frameRect", layout_.frame);
    shown->setProperty("hintRect", layout_.hint);
    shown->setProperty("backButtonRect", layout_.backButton);
    shown->setProperty("backLabelRect", layout_.backLabel);
    shown->setProperty("torchButtonRect", layout_.torchButton);
    shown->setProperty("torchLabelRect", layout_.torchLabel);
}

void ScanViewController::viewWillAppear() {
    if (DeviceScreen *screen = DeviceScreen::main()) {
        // The earlier state is saved before hiding, so that viewDidDisappear puts back what it
        // found: a bar that was already hidden stays hidden.
        statusBarWasHidden_ = screen->isStatusBarHidden();
        screen->setStatusBarHidden(true);
    }
    startReading();
}

void ScanViewController::viewDidDisappear() {
    stopReading();
    if (DeviceScreen *screen = DeviceScreen::main())
        screen->setStatusBarHidden(statusBarWasHidden_);
}

bool ScanViewController::isTorchOn() const {
    return CameraSource::shared().isTorchOn();
}

void ScanViewController::showTorch(bool on) {
    if (screen())
        screen()->setProperty("torchOn", on);
}

void ScanViewController::toggleTorch() {
    CameraSource &camera = CameraSource::shared();
    // On a camera without a torch the tap has no effect.
    if (camera.hasTorch())
        camera.setTorchOn(!camera.isTorchOn());
}

void ScanViewController::codeRead(const QString &text) {
    if (closing_)
        return;
    // Reading stops before the callback runs, and the callback gets the text before the screen
    // starts to close.
    stopReading();
    if (callback_)
        callback_(text);
    close();
}

void ScanViewController::back() {
    if (closing_)
        return;
    stopReading();
    close();
}

void ScanViewController::close() {
    closing_ = true;
    // The view may have been pushed or presented. It pops itself only when it is on top of a
    // navigation stack, since a pop removes the top controller; otherwise it is dismissed.
    if (NavigationController *stack = navigationController(); stack && stack->topViewController() == this) {
        stack->popViewController(true);
        return;
    }
    dismissViewController(true);
}
