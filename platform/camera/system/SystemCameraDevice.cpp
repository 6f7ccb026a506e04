/*
 * Runs a QtMultimedia camera and hands its frames, as images, to the handler given to start().
 * Each start() makes a new QCamera for the chosen device, and stop() deletes it, so a further
 * start() belongs after a stop(). The capture session and the sink outlive the camera and serve
 * later starts.
 */
#include "platform/camera/system/SystemCameraDevice.h"

#include <QCamera>
#include <QDebug>
#include <QMediaDevices>
#include <QVideoFrame>

#include <algorithm>

extern "C" Q_DECL_EXPORT CameraDevice *lumoMakeCameraDevice() {
    return new SystemCameraDevice;
}

bool SystemCameraDevice::isAvailable() const {
    return !QMediaDevices::videoInputs().isEmpty();
}

bool SystemCameraDevice::hasFrontCamera() const {
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    return std::any_of(devices.begin(), devices.end(), [](const QCameraDevice &device) {
        return device.position() == QCameraDevice::FrontFace;
    });
}

bool SystemCameraDevice::hasTorch() const {
    // Known only while a camera exists, that is between start() and stop().
    return camera_ && camera_->isTorchModeSupported(QCamera::TorchOn);
}

void SystemCameraDevice::setTorchOn(bool on) {
    if (camera_)
        camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

bool SystemCameraDevice::start(bool front, bool torchOn, FrameHandler handler) {
    const QCameraDevice device = chosenDevice(front);
    // Leaves before anything is changed, so a failed start keeps the earlier handler and makes no
    // session.
    if (device.isNull())
        return false;
    frameHandler_ = std::move(handler);
    // Connected once for all starts; connecting again each time would deliver every frame several
    // times. The lambda reads frameHandler_ at each frame, so a later start's handler takes over.
    if (!captureSession_) {
        captureSession_ = std::make_unique<QMediaCaptureSession>();
        videoSink_ = std::make_unique<QVideoSink>();
        captureSession_->setVideoSink(videoSink_.get());
        connect(videoSink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (frameHandler_)
                frameHandler_(frame.toImage());
        });
    }
    camera_ = new QCamera(device, this);
    connect(camera_, &QCamera::errorOccurred, this, [](QCamera::Error, const QString &text) {
        qWarning().noquote() << "The camera failed:" << text;
    });
    captureSession_->setCamera(camera_);
    if (torchOn)
        camera_->setTorchMode(QCamera::TorchOn);
    camera_->start();
    return true;
}

void SystemCameraDevice::stop() {
    if (!camera_)
        return;
    camera_->stop();
    // The session lets go of the camera before it is deleted.
    captureSession_->setCamera(nullptr);
    delete camera_;
    camera_ = nullptr;
}

// If no device tells its position, asking for the back camera gives the default input, while
// asking for the front one gives a null device, and start() returns false.
QCameraDevice SystemCameraDevice::chosenDevice(bool front) {
    const QCameraDevice::Position wanted = front ? QCameraDevice::FrontFace : QCameraDevice::BackFace;
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    for (const QCameraDevice &device : devices) {
        if (device.position() == wanted)
            return device;
    }
    // Desktop cameras mostly tell no position: the default one serves as the back camera.
    return front ? QCameraDevice() : QMediaDevices::defaultVideoInput();
}
