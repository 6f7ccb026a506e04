#pragma once

#include "platform/views/ViewController.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class FrameReader;
class QQuickItem;

// The QR reader: the camera picture over black with a dashed square to hold the code in, a cancel
// button along the bottom and, when there is a front camera, a switch at the top right. It reads
// QR codes from the moment it is shown until it is hidden, telling its listener every text read
// (several may come while it stays up) and every tap on cancel. It never closes itself.
class QrReaderViewController : public ViewController {
    Q_OBJECT
public:
    struct Listener {
        std::function<void(const QString &text)> didRead;
        std::function<void()> didCancel;
    };

    static std::shared_ptr<QrReaderViewController> create();
    ~QrReaderViewController() override;

    // Replaces the listener.
    void setListener(Listener listener) { listener_ = std::move(listener); }
    bool isReading() const;

public slots:
    void cancel();
    void switchCamera();

protected:
    QQuickItem *createView() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;

private:
    QrReaderViewController();
    friend class ViewController;

    void codeRead(const QString &text);
    void showFrame();

    Listener listener_;
    FrameReader *reader_ = nullptr;
    QPointer<QQuickItem> screen_;
};
