#pragma once

#include "platform/ViewController.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMediaCaptureSession>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QCamera;
class QVideoFrame;

// The QR scanner screen: shows the camera picture (when the machine has a camera) and reads QR
// codes from its frames, or from a picture file picked with the right bar button. The left bar
// button closes it without an answer. It closes itself without animation once it has read.
class QrDecoderViewController : public ViewController {
    Q_OBJECT
public:
    // success is false, with no text, when nothing was read or the code's text is empty (camera).
    using Completion = std::function<void(bool success, const QString &text)>;

    static std::shared_ptr<QrDecoderViewController> create(Completion completion);
    ~QrDecoderViewController() override;

    bool hasCamera() const { return hasCamera_; }
    bool isCameraActive() const;

    // A frame as the camera delivers it: a frame with a QR code ends the scan (camera stopped,
    // screen closed, then the completion); a frame without one is passed over.
    void readCameraFrame(const QImage &frame);
    // A picture picked from the album: the completion gets its code (or failure), then the screen
    // closes.
    void readPictureFile(const QString &path);
    // Opens the album's file dialog.
    void pickPicture();
    void cancel();

protected:
    QQuickItem *createView() override;
    void viewDidLoad() override;

private slots:
    void pictureChosen(const QUrl &file);

private:
    explicit QrDecoderViewController(Completion completion);
    friend class ViewController;

    void startCamera();
    void stopCamera();
    void cameraFrameArrived(const QVideoFrame &frame);
    // Closes the screen, or the navigation controller it was presented in.
    void close(bool animated, std::function<void()> done = {});

    Completion completion_;
    bool hasCamera_ = false;
    bool finished_ = false;
    QPointer<QQuickItem> screen_;
    QCamera *camera_ = nullptr;
    QMediaCaptureSession captureSession_;
    QElapsedTimer lastFrameRead_;
};
