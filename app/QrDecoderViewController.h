#pragma once

#include "platform/camera/CameraScreen.h"

#include <QString>

#include <functional>
#include <memory>

class QrDecoderAlbum;

// The QR scanner screen: shows the shared camera's picture (when there is a camera) and reads QR
// codes from its frames on a worker thread, or from a picture picked in the album that the right
// bar button opens over it. The left bar button closes it without an answer. It closes itself without
// animation once it has read.
class QrDecoderViewController : public CameraScreen {
    Q_OBJECT
public:
    // success is false, with no text, when nothing was read or the code's text is empty (camera).
    using Completion = std::function<void(bool success, const QString &text)>;

    // What the user is told when a picture from the album holds no QR code; the file's name follows.
    static inline const QString noCodeTitle = QStringLiteral("图片中没有二维码");

    static std::shared_ptr<QrDecoderViewController> create(Completion completion);

    bool hasCamera() const { return hasCamera_; }

    // A picture picked from the album: the completion gets its code (or failure), then the screen
    // closes.
    void readPictureFile(const QString &path);
    // Opens the album on the user's pictures folder, or on the folder it was left in.
    void pickPicture();
    QrDecoderAlbum *album() const { return album_; }
    void cancel();

protected:
    QQuickItem *createView() override;
    void viewDidLoad() override;
    // A code read from a camera frame ends the scan: camera stopped, screen closed, then the
    // completion.
    void codeRead(const QString &text) override;

private:
    explicit QrDecoderViewController(Completion completion);
    friend class ViewController;

    // The screen as it was presented: itself, or the navigation controller it was presented in.
    ViewController *presentedScreen();
    // Closes the screen, or the navigation controller it was presented in.
    void close(bool animated, std::function<void()> done = {});

    Completion completion_;
    bool hasCamera_ = false;
    bool finished_ = false;
    QrDecoderAlbum *album_ = nullptr;
};
