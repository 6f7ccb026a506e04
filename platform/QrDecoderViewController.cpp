/*
 * Runs one QR scan, fed by camera frames or by a picked picture, and ends it once. createView()
 * makes the QML screen, and viewDidLoad() then connects the camera to that screen's video sink.
 * Frames pass from the sink through cameraFrameArrived() to readCameraFrame(), and a picked
 * picture goes to readPictureFile(). Whichever of these or cancel() comes first sets finished_,
 * and the others then do nothing. Each ending stops the camera and goes through close().
 */
#include "platform/QrDecoderViewController.h"

#include "platform/NavigationController.h"
#include "platform/QrCodeReader.h"
#include "platform/QuickEngine.h"

#include <QCamera>
#include <QMediaDevices>
#include <QQuickItem>
#include <QVideoFrame>
#include <QVideoSink>

#include <QDebug>

namespace {
// Reading a frame takes a few milliseconds; a few frames a second are plenty for a held-up code.
constexpr qint64 frameReadIntervalMs = 200;
} // namespace

std::shared_ptr<QrDecoderViewController> QrDecoderViewController::create(Completion completion) {
    return ViewController::create<QrDecoderViewController>(std::move(completion));
}

QrDecoderViewController::QrDecoderViewController(Completion completion)
    : completion_(std::move(completion)), hasCamera_(!QMediaDevices::videoInputs().isEmpty()) {
    navigationItem().leftAction = [this] { cancel(); };
    navigationItem().rightAction = [this] { pickPicture(); };
}

QrDecoderViewController::~QrDecoderViewController() {
    stopCamera();
}

QQuickItem *QrDecoderViewController::createView() {
    auto *root = new QQuickItem;
    screen_ = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/platform/qml/QrDecoderView.qml")), root,
                                  {{QStringLiteral("hasCamera"), hasCamera_}});
    if (screen_) {
        // The parent item given above only places the screen visually; the QObject parent makes
        // root delete it.
        screen_->setParent(root);
        QuickEngine::fillParent(screen_);
        // The signal is declared in QML, so it can be connected only by name.
        connect(screen_, SIGNAL(pictureChosen(QUrl)), this, SLOT(pictureChosen(QUrl)));
    }
    return root;
}

void QrDecoderViewController::viewDidLoad() {
    if (hasCamera_)
        startCamera();
}

void QrDecoderViewController::startCamera() {
    QObject *output = screen_ ? screen_->property("cameraOutput").value<QObject *>() : nullptr;
    auto *sink = output ? output->property("videoSink").value<QVideoSink *>() : nullptr;
    // Without a QML screen or its sink no camera is made; camera_ stays null, which stopCamera()
    // and isCameraActive() allow for.
    if (!sink)
        return;
    camera_ = new QCamera(QMediaDevices::defaultVideoInput(), this);
    connect(camera_, &QCamera::errorOccurred, this, [](QCamera::Error, const QString &text) {
        qWarning().noquote() << "The camera failed:" << text;
    });
    captureSession_.setCamera(camera_);
    captureSession_.setVideoOutput(output);
    connect(sink, &QVideoSink::videoFrameChanged, this, &QrDecoderViewController::cameraFrameArrived);
    // The timer must run before frames arrive, as cameraFrameArrived() measures against it; the
    // first frame is therefore read 200 ms or more after this point.
    lastFrameRead_.start();
    camera_->start();
}

void QrDecoderViewController::stopCamera() {
    if (camera_)
        camera_->stop();
}

bool QrDecoderViewController::isCameraActive() const {
    return camera_ && camera_->isActive();
}

void QrDecoderViewController::cameraFrameArrived(const QVideoFrame &frame) {
    // Frames that come too early are dropped before the costly conversion to an image. At 30
    // frames a second, about 33 ms apart, roughly one in seven is read.
    if (finished_ || lastFrameRead_.elapsed() < frameReadIntervalMs)
        return;
    lastFrameRead_.restart();
    readCameraFrame(frame.toImage());
}

void QrDecoderViewController::readCameraFrame(const QImage &frame) {
    if (finished_)
        return;
    const std::optional<QString> text = QrCodeReader::read(frame);
    if (!text)
        return;
    finished_ = true;
    stopCamera();
    // The callback holds copies of the completion and the text, so it does not depend on this
    // controller still existing when the dismissal is over.
    close(false, [completion = completion_, text = *text] {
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
    // Unlike the camera path, a code with empty text counts as success here, since only a missing
    // result is a failure. The completion runs before the screen closes.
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

// Cancelling never calls the completion, so callers cannot count on an answer for each scan.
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
    // When the scanner sits in a presented navigation controller, that controller is what has to
    // be dismissed.
    if (wrapper && wrapper->presentingViewController())
        shown = wrapper;
    if (shown->presentingViewController()) {
        shown->dismissViewController(animated, std::move(done));
        return;
    }
    // With nothing to dismiss, done runs at once so that the result still arrives.
    if (done)
        done();
}
