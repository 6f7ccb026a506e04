/*
 * Feeds one stream of frames from either the system camera or a list of pictures stepped by a
 * timer. Both paths end in setFrame(), which stores the frame, numbers it and emits frameChanged.
 * A count of users decides when the device runs, so each start() needs its own stop(). Changing
 * the source stops the device first and starts it again only if somebody is using it.
 */
#include "platform/camera/CameraSource.h"

#include "platform/camera/CameraDevice.h"
#include "platform/modules/ModuleLibrary.h"
#include "platform/storage/FileNameOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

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
    reader.setAutoTransform(true);
    // A failed read gives a null image, which stays null through the conversion and is then
    // dropped by readPictures().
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
        if (!picture.isNull())
            pictures << picture;
    }
    if (pictures.isEmpty())
        *error = QStringLiteral("--camera: '%1' holds no readable PNG or JPEG picture.").arg(path);
    return pictures;
}

bool CameraSource::usePictures(const QString &path, QString *error) {
    const QList<QImage> pictures = readPictures(path, error);
    if (pictures.isEmpty())
        return false;
    // Reached only with pictures in hand, so a bad path leaves a running camera undisturbed.
    stopDevice();
    pictures_ = pictures;
    if (isActive())
        startDevice();
    return true;
}

void CameraSource::useSystemCamera() {
    // The timer has to stop before the list is cleared, since showPicture() divides by its size.
    stopDevice();
    pictures_.clear();
    if (isActive())
        startDevice();
}

void CameraSource::restore(const QList<QImage> &pictures) {
    // Both resets come before the list changes: setUsingFrontCamera() may redraw the current
    // picture, and pictureIndex_ fits only the old list.
    setTorchOn(false);
    setUsingFrontCamera(false);
    stopDevice();
    pictures_ = pictures;
    pictureIndex_ = 0;
    if (isActive())
        startDevice();
}

bool CameraSource::isAvailable() const {
    if (usesPictures())
        return true;
    const CameraDevice *camera = systemCamera();
    return camera && camera->isAvailable();
}

bool CameraSource::hasFrontCamera() const {
    if (usesPictures())
        return true;
    const CameraDevice *camera = systemCamera();
    return camera && camera->hasFrontCamera();
}

void CameraSource::setUsingFrontCamera(bool front) {
    if (front == usingFront_ || (front && !hasFrontCamera()))
        return;
    usingFront_ = front;
    if (!isActive())
        return;
    if (usesPictures()) {
        // Shows the same picture again, turned the other way, without waiting for the timer or
        // moving the index.
        setFrame(pictures_.at(pictureIndex_).mirrored(usingFront_, false));
        return;
    }
    stopDevice();
    startDevice();
}

bool CameraSource::hasTorch() const {
    return usesPictures() || (systemCameraRunning_ && systemCamera()->hasTorch());
}

void CameraSource::setTorchOn(bool on) {
    if (on == torchOn_)
        return;
    // With no system camera running the wish is only kept here; startDevice() passes it on at the
    // next start.
    torchOn_ = on;
    if (systemCameraRunning_)
        systemCamera()->setTorchOn(on);
    emit torchChanged(on);
}

void CameraSource::start() {
    if (users_++ == 0)
        startDevice();
}

void CameraSource::stop() {
    // A stop() without a matching start() is ignored, so the count cannot go below zero; with two
    // users, the first stop() leaves the camera running.
    if (users_ == 0 || --users_ > 0)
        return;
    stopDevice();
    // The device has already stopped, so this only clears the flag and tells listeners; the next
    // start begins with the torch off.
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
    CameraDevice *camera = systemCamera();
    systemCameraRunning_ =
        camera && camera->start(usingFront_, torchOn_, [this](const QImage &frame) { setFrame(frame); });
}

void CameraSource::stopDevice() {
    pictureTimer_.stop();
    if (!systemCameraRunning_)
        return;
    systemCamera()->stop();
    systemCameraRunning_ = false;
}

CameraDevice *CameraSource::systemCamera() {
    return ModuleLibrary::shared<CameraDevice>();
}

void CameraSource::showPicture() {
    // With three pictures the index runs 0, 1, 2 and back to 0.
    pictureIndex_ = (pictureIndex_ + 1) % pictures_.size();
    setFrame(pictures_.at(pictureIndex_).mirrored(usingFront_, false));
}

void CameraSource::setFrame(const QImage &frame) {
    frame_ = frame;
    // Raised before the signal, so that a slot asking for frameNumber() gets the number of this
    // very frame.
    ++frameNumber_;
    emit frameChanged(frame_);
}
