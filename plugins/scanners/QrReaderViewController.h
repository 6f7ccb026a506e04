#pragma once

#include "platform/camera/CameraScreen.h"

#include <QString>

#include <functional>
#include <memory>

class QQuickItem;

// The QR reader: the camera picture over black with a dashed square to hold the code in, a cancel
// button along the bottom and, when there is a front camera, a switch at the top right. It reads
// QR codes from the moment it is shown until it is hidden, telling its listener every text read
// (several may come while it stays up) and every tap on cancel. It never closes itself.
class QrReaderViewController : public CameraScreen {
    Q_OBJECT
public:
    struct Listener {
        std::function<void(const QString &text)> didRead;
        std::function<void()> didCancel;
    };

    static std::shared_ptr<QrReaderViewController> create();

    // Replaces the listener.
    void setListener(Listener listener) { listener_ = std::move(listener); }

public slots:
    void cancel();
    void switchCamera();

protected:
    QQuickItem *createView() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;
    void codeRead(const QString &text) override;

private:
    QrReaderViewController();
    friend class ViewController;

    Listener listener_;
};
