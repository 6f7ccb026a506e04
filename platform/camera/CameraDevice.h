#pragma once

#include <QImage>

#include <functional>

// The system camera's device side. Its one implementation, on QtMultimedia, lives in the camera
// module (platform/camera/system), which CameraSource loads the first time it needs the system
// camera, so that a start without it maps none of the media libraries.
class CameraDevice {
public:
    static constexpr const char *moduleFile = "liblumo-camera.so";
    static constexpr const char *factory = "lumoMakeCameraDevice";

    using FrameHandler = std::function<void(const QImage &frame)>;

    virtual ~CameraDevice() = default;

    virtual bool isAvailable() const = 0;
    virtual bool hasFrontCamera() const = 0;
    // Whether the running camera has a torch; false while none runs.
    virtual bool hasTorch() const = 0;
    virtual void setTorchOn(bool on) = 0;
    // Starts the front or the back camera, its frames to the handler on the thread that made the
    // device until it stops; false when there is no such camera.
    virtual bool start(bool front, bool torchOn, FrameHandler handler) = 0;
    virtual void stop() = 0;
};

// The camera module's factory; the caller owns the device.
extern "C" CameraDevice *lumoMakeCameraDevice();
