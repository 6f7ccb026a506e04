#pragma once

#include "platform/camera/CameraDevice.h"

#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QObject>
#include <QVideoSink>

#include <memory>

class QCamera;

// The system camera through QtMultimedia: the back camera, or the front one when asked for. The
// capture session is made on the first start, so that asking what there is starts no capture.
class SystemCameraDevice : public QObject, public CameraDevice {
public:
    bool isAvailable() const override;
    bool hasFrontCamera() const override;
    bool hasTorch() const override;
    void setTorchOn(bool on) override;
    bool start(bool front, bool torchOn, FrameHandler handler) override;
    void stop() override;

private:
    static QCameraDevice chosenDevice(bool front);

    std::unique_ptr<QMediaCaptureSession> captureSession_;
    std::unique_ptr<QVideoSink> videoSink_;
    QCamera *camera_ = nullptr;
    FrameHandler frameHandler_;
};
