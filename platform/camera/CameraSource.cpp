/*
 * Feeds scanners with frames from one shared source, either a system camera or a cycling list of
 * still pictures. start() and stop() count users, and the device runs from the first start to the
 * last stop. A filled pictures_ list selects the stills, stepped by a timer; otherwise a QCamera
 * delivers frames through a video sink. Both paths end in setFrame(), which stores the frame,
 * numbers it and signals it. Changing the source or the camera while in use stops the device and
 * starts it again, leaving the user count alone.
 */
#include "platform/camera/CameraSource.h"

#include "platform/storage/FileNameOrder.h"

#include <QCamera>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMediaDevices>
#include <QVideoFrame>

#include <QDebug>

#include <algorithm>

namespace {

QStringList picturePaths(const QString &path) {
    const QFileInfo info(path);
    if (!info.isDir())
        return {info.absoluteFilePath()};
    QStringList names = QDir(path).entryList(QDir::Files | QDir::Readable);
    std::sort(names.begin(), names.end(), FileNameOrder());
    QStringList paths;
    for (const QString &name : names)
        paths << QDir(path).filePath(name);
    return paths;
}

QImage readPicture(const QString &path) {
    QImageReader reader(path);
    // Applies the orientation stored in the picture's metadata, so that a rotated photo is read
    // upright.
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

} // namespace

CameraSource &CameraSource::shared() {
    static CameraSource *source = new CameraSource; // lives until exit, like the camera itself
    return *source;
}

CameraSource::CameraSource() {
    pictureTimer_.setInterval(pictureIntervalMs);
    connect(&pictureTimer_, &QTimer::timeout, this, &CameraSource::showPicture);
}

QList<QImage> CameraSource::readPictures(const QString &path, QString *error) {
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("--camera: '%1' does not exist.").arg(path);
        return {};
    }
    QList<QImage> pictures;
    for (const QString &file : picturePaths(path)) {
        const QImage picture = readPicture(file);
        // Files in a folder that are not pictures are skipped; it is an error only when none can
        // be read.
        if (!picture.isNull())
            pictures << picture;
    }
    if (pictures.isEmpty())
        *error = QStringLiteral("--camera: '%1' holds no readable PNG or JPEG picture.").arg(path);
    return pictures;
}

bool CameraSource::usePictures(const QString &path, QString *error) {
    // The new pictures are read before anything is stopped, so a bad path leaves the running
    // source untouched.
    const QList<QImage> pictures = readPictures(path, error);
    if (pictures.isEmpty())
        return false;
    stopDevice();
    pictures_ = pictures;
    if (isActive())
        startDevice();
    return true;
}

void CameraSource::useSystemCamera() {
    stopDevice();
    pictures_.clear();
    if (isActive())
        startDevice();
}

void CameraSource::restore(const QList<QImage> &pictures) {
    setTorchOn(false);
    // This must come before the list is replaced: on an active source it shows the picture at
    // pictureIndex_ again, and an index of 4 from an old list of five would lie outside a new list
    // of two.
    setUsingFrontCamera(false);
    stopDevice();
    pictures_ = pictures;
    pictureIndex_ = 0;
    if (isActive())
        startDevice();
}

bool CameraSource::isAvailable() const {
    return usesPictures() || !QMediaDevices::videoInputs().isEmpty();
}

bool CameraSource::hasFrontCamera() const {
    if (usesPictures())
        return true;
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    return std::any_of(devices.begin(), devices.end(), [](const QCameraDevice &device) {
        return device.position() == QCameraDevice::FrontFace;
    });
}

void CameraSource::setUsingFrontCamera(bool front) {
    // A front camera that does not exist is refused silently; going back to the back camera is
    // always possible.
    if (front == usingFront_ || (front && !hasFrontCamera()))
        return;
    usingFront_ = front;
    if (!isActive())
        return;
    if (usesPictures()) {
        // The current picture is sent again at once, mirrored or not, without waiting for the
        // timer or changing the place in the cycle.
        setFrame(pictures_.at(pictureIndex_).mirrored(usingFront_, false));
        return;
    }
    stopDevice();
    startDevice();
}

bool CameraSource::hasTorch() const {
    // For a system camera this is known only while it runs, since camera_ is null otherwise.
    return usesPictures() || (camera_ && camera_->isTorchModeSupported(QCamera::TorchOn));
}

void CameraSource::setTorchOn(bool on) {
    if (on == torchOn_)
        return;
    torchOn_ = on;
    // With pictures, or before the camera starts, only the flag and the signal change.
    if (camera_)
        camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    emit torchChanged(on);
}

void CameraSource::start() {
    if (users_++ == 0)
        startDevice();
}

void CameraSource::stop() {
    // A stop without a matching start is ignored. After two starts, the first stop takes the count
    // from 2 to 1 and the camera keeps running; the second reaches 0 and stops it.
    if (users_ == 0 || --users_ > 0)
        return;
    stopDevice();
    setTorchOn(false);
}

void CameraSource::startDevice() {
    if (usesPictures()) {
        // Each start shows the pictures from the first one, as a camera starts on a fresh scene.
        pictureIndex_ = 0;
        setFrame(pictures_.first().mirrored(usingFront_, false));
        pictureTimer_.start();
        return;
    }
    const QCameraDevice device = chosenDevice();
    // The user stays counted even when no camera fits, so start() can succeed in count without any
    // frame following.
    if (device.isNull())
        return;
    // The session and sink are made once and reused; only the QCamera is replaced at each start.
    if (!captureSession_) {
        captureSession_ = std::make_unique<QMediaCaptureSession>();
        videoSink_ = std::make_unique<QVideoSink>();
        captureSession_->setVideoSink(videoSink_.get());
        connect(videoSink_.get(), &QVideoSink::videoFrameChanged, this, &CameraSource::deviceFrameArrived);
    }
    camera_ = new QCamera(device, this);
    connect(camera_, &QCamera::errorOccurred, this, [](QCamera::Error, const QString &text) {
        qWarning().noquote() << "The camera failed:" << text;
    });
    captureSession_->setCamera(camera_);
    // setTorchOn() reaches only an existing camera, so a torch switched on earlier has to be
    // applied to the new one.
    if (torchOn_)
        camera_->setTorchMode(QCamera::TorchOn);
    camera_->start();
}

void CameraSource::stopDevice() {
    // Stopping is harmless when nothing runs. The last frame stays in frame_, so currentFrame()
    // still returns it afterwards.
    pictureTimer_.stop();
    if (!camera_)
        return;
    camera_->stop();
    // The session lets go of the camera before it is deleted.
    captureSession_->setCamera(nullptr);
    delete camera_;
    camera_ = nullptr;
}

QCameraDevice CameraSource::chosenDevice() const {
    const QCameraDevice::Position wanted = usingFront_ ? QCameraDevice::FrontFace : QCameraDevice::BackFace;
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    for (const QCameraDevice &device : devices) {
        if (device.position() == wanted)
            return device;
    }
    // Desktop cameras mostly tell no position: the default one serves as the back camera.
    return usingFront_ ? QCameraDevice() : QMediaDevices::defaultVideoInput();
}

void CameraSource::showPicture() {
    // Three pictures give the indexes 0, 1, 2, 0. The list cannot be empty here, because the timer
    // starts only with pictures and stopDevice() halts it before the list is changed.
    pictureIndex_ = (pictureIndex_ + 1) % pictures_.size();
    setFrame(pictures_.at(pictureIndex_).mirrored(usingFront_, false));
}

void CameraSource::deviceFrameArrived(const QVideoFrame &frame) {
    setFrame(frame.toImage());
}

void CameraSource::setFrame(const QImage &frame) {
    frame_ = frame;
    // The number rises before the signal, so a listener that asks for frameNumber() gets the one
    // belonging to this frame.
    ++frameNumber_;
    emit frameChanged(frame_);
}
