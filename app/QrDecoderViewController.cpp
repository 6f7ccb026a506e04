#include "app/QrDecoderViewController.h"

#include "platform/camera/CameraImageProvider.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/FrameReader.h"
#include "platform/views/NavigationController.h"
#include "platform/camera/QrCodeReader.h"
#include "platform/views/QuickEngine.h"

#include <QDir>
#include <QQuickItem>
#include <QStandardPaths>

namespace {

// The user's pictures folder, or the home folder when there is none.
QString pictureFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(pictures).exists() ? pictures : QDir::homePath();
}

} // namespace

std::shared_ptr<QrDecoderViewController> QrDecoderViewController::create(Completion completion) {
    return ViewController::create<QrDecoderViewController>(std::move(completion));
}

QrDecoderViewController::QrDecoderViewController(Completion completion)
    : completion_(std::move(completion)), hasCamera_(CameraSource::shared().isAvailable()),
      reader_(new FrameReader(CodeReader::Kinds::Qr, this)) {
    connect(reader_, &FrameReader::codeRead, this, &QrDecoderViewController::codeRead);
    navigationItem().leftAction = [this] { cancel(); };
    navigationItem().rightAction = [this] { pickPicture(); };
}

QrDecoderViewController::~QrDecoderViewController() {
    stopCamera();
}

QQuickItem *QrDecoderViewController::createView() {
    auto *root = new QQuickItem;
    screen_ = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/app/qml/QrDecoderView.qml")), root,
                                  {{QStringLiteral("hasCamera"), hasCamera_},
                                   {QStringLiteral("pictureFolder"), QUrl::fromLocalFile(pictureFolder())}});
    if (screen_) {
        screen_->setParent(root);
        QuickEngine::fillParent(screen_);
        connect(screen_, SIGNAL(pictureChosen(QUrl)), this, SLOT(pictureChosen(QUrl)));
    }
    return root;
}

void QrDecoderViewController::viewDidLoad() {
    if (!hasCamera_)
        return;
    connect(&CameraSource::shared(), &CameraSource::frameChanged, this, &QrDecoderViewController::showFrame);
    CameraSource::shared().setUsingFrontCamera(false);
    reader_->setActive(true);
}

void QrDecoderViewController::stopCamera() {
    reader_->setActive(false);
}

bool QrDecoderViewController::isCameraActive() const {
    return reader_->isActive();
}

void QrDecoderViewController::showFrame() {
    if (screen_ && reader_->isActive())
        screen_->setProperty("picture",
                             CameraImageProvider::pictureSource(CameraSource::shared().frameNumber()));
}

void QrDecoderViewController::codeRead(const QString &text) {
    if (finished_)
        return;
    finished_ = true;
    stopCamera();
    close(false, [completion = completion_, text] {
        if (completion)
            completion(!text.isEmpty(), text);
    });
}

void QrDecoderViewController::readPictureFile(const QString &path) {
    if (finished_)
        return;
    finished_ = true;
    stopCamera();
    const std::optional<QString> text = QrCodeReader::readFile(path);
    if (completion_)
        completion_(text.has_value(), text.value_or(QString()));
    close(false);
}

void QrDecoderViewController::pictureChosen(const QUrl &file) {
    readPictureFile(file.toLocalFile());
}

void QrDecoderViewController::pickPicture() {
    if (screen_ && !finished_)
        QMetaObject::invokeMethod(screen_, "openPictureDialog");
}

void QrDecoderViewController::cancel() {
    if (finished_)
        return;
    finished_ = true;
    stopCamera();
    close(true);
}

void QrDecoderViewController::close(bool animated, std::function<void()> done) {
    NavigationController *wrapper = navigationController();
    ViewController *shown = this;
    if (wrapper && wrapper->presentingViewController())
        shown = wrapper;
    if (shown->presentingViewController()) {
        shown->dismissViewController(animated, std::move(done));
        return;
    }
    if (done)
        done();
}
