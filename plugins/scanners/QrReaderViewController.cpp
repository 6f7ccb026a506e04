#include "plugins/scanners/QrReaderViewController.h"

#include "platform/camera/CameraImageProvider.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/FrameReader.h"
#include "platform/views/LocalizedText.h"
#include "platform/views/QuickEngine.h"

#include <QQuickItem>

std::shared_ptr<QrReaderViewController> QrReaderViewController::create() {
    return ViewController::create<QrReaderViewController>();
}

QrReaderViewController::QrReaderViewController() : reader_(new FrameReader(CodeReader::Kinds::Qr, this)) {
    connect(reader_, &FrameReader::codeRead, this, &QrReaderViewController::codeRead);
}

QrReaderViewController::~QrReaderViewController() = default;

QQuickItem *QrReaderViewController::createView() {
    auto *root = new QQuickItem;
    screen_ =
        QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/plugins/scanners/qml/QrReaderView.qml")), root,
                            {{QStringLiteral("cancelTitle"), LocalizedText::text(QStringLiteral("取消"))}});
    if (!screen_)
        return root;
    screen_->setParent(root);
    QuickEngine::fillParent(screen_);
    connect(screen_, SIGNAL(cancelTapped()), this, SLOT(cancel()));
    connect(screen_, SIGNAL(switchTapped()), this, SLOT(switchCamera()));
    connect(&CameraSource::shared(), &CameraSource::frameChanged, this, &QrReaderViewController::showFrame);
    return root;
}

void QrReaderViewController::viewWillAppear() {
    CameraSource &camera = CameraSource::shared();
    if (screen_)
        screen_->setProperty("hasFrontCamera", camera.hasFrontCamera());
    camera.setUsingFrontCamera(false);
    reader_->setActive(true);
}

void QrReaderViewController::viewDidDisappear() {
    reader_->setActive(false);
}

bool QrReaderViewController::isReading() const {
    return reader_->isActive();
}

void QrReaderViewController::showFrame() {
    if (screen_ && reader_->isActive())
        screen_->setProperty("picture",
                             CameraImageProvider::pictureSource(CameraSource::shared().frameNumber()));
}

void QrReaderViewController::codeRead(const QString &text) {
    const Listener listener = listener_; // the listener may replace itself while it runs
    if (listener.didRead)
        listener.didRead(text);
}

void QrReaderViewController::cancel() {
    const Listener listener = listener_;
    if (listener.didCancel)
        listener.didCancel();
}

void QrReaderViewController::switchCamera() {
    CameraSource &camera = CameraSource::shared();
    camera.setUsingFrontCamera(!camera.isUsingFrontCamera());
}
