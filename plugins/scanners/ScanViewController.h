#pragma once

#include "platform/camera/CameraScreen.h"
#include "plugins/scanners/ScanViewLayout.h"

#include <QString>

#include <functional>
#include <memory>

class QQuickItem;

// The scan view: full screen with the status bar hidden, the camera picture under a 30 % black
// mask with a clear square frame, corner marks and a moving scan line, a hint, a back button and
// a flashlight switch. It reads many one- and two-dimensional code kinds; on the first code it
// stops the camera, calls the result callback and closes itself; back closes it without a call.
class ScanViewController : public CameraScreen {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QString &text)>;

    static inline const QString hintText = QStringLiteral("将 二维码/条形码 放入框内中央，即可自动扫描");
    static constexpr int scanLineCrossingMs = 3000;

    static std::shared_ptr<ScanViewController> create(ResultCallback callback);

    bool isTorchOn() const;
    ScanViewLayout layout() const { return layout_; }

    // Where a scan view image comes from: <name>.png in the application folder when it has one,
    // otherwise the container's own image.
    static QString imageSource(const QString &name);

public slots:
    void back();
    void toggleTorch();

protected:
    QQuickItem *createView() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;
    void codeRead(const QString &text) override;

private:
    explicit ScanViewController(ResultCallback callback);
    friend class ViewController;

    void close();
    void applyLayout();
    void showTorch(bool on);

    ResultCallback callback_;
    ScanViewLayout layout_;
    bool closing_ = false;
    bool statusBarWasHidden_ = false;
};
