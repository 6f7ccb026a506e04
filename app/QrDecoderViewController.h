#pragma once

#include "platform/views/ViewController.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class FrameReader;

// The QR scanner screen: shows the shared camera's picture (when there is a camera) and reads QR
// codes from its frames on a worker thread, or from a picture file picked with the right bar
// button. The left bar button closes it without an answer. It closes itself without animation
// once it has read.
class QrDecoderViewController : public ViewController {
    Q_OBJECT
public:
    // success is false, with no text, when nothing was read or the code's text is empty (camera).
    using Completion = std::function<void(bool success, const QString &text)>;

    static std::shared_ptr<QrDecoderViewController> create(Completion completion);
    ~QrDecoderViewController() override;

    bool hasCamera() const { return hasCamera_; }
    bool isCameraActive() const;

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

    void stopCamera();
    void showFrame();
    // A code read from a camera frame ends the scan: camera stopped, screen closed, then the
    // completion.
    void codeRead(const QString &text);
    // Closes the screen, or the navigation controller it was presented in.
    void close(bool animated, std::function<void()> done = {});

    Completion completion_;
    bool hasCamera_ = false;
    bool finished_ = false;
    QPointer<QQuickItem> screen_;
    FrameReader *reader_ = nullptr;
};
