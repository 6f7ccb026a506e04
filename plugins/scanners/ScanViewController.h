#pragma once

#include "plugins/scanners/ScanViewLayout.h"
#include "platform/views/ViewController.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class FrameReader;
class QQuickItem;

// The scan view: full screen with the status bar hidden, the camera picture under a 30 % black
// mask with a clear square frame, corner marks and a moving scan line, a hint, a back button and
// a flashlight switch. It reads many one- and two-dimensional code kinds; on the first code it
// stops the camera, calls the result callback and closes itself; back closes it without a call.
class ScanViewController : public ViewController {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QString &text)>;

    static inline const QString hintText = QStringLiteral("将 二维码/条形码 放入框内中央，即可自动扫描");
    static constexpr int scanLineCrossingMs = 3000;

    static std::shared_ptr<ScanViewController> create(ResultCallback callback);
    ~ScanViewController() override;

    bool isReading() const;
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

private:
    explicit ScanViewController(ResultCallback callback);
    friend class ViewController;

    void codeRead(const QString &text);
    void close();
    void applyLayout();
    void showFrame();
    void showTorch(bool on);

    ResultCallback callback_;
    FrameReader *reader_ = nullptr;
    QPointer<QQuickItem> screen_;
    ScanViewLayout layout_;
    bool closing_ = false;
    bool statusBarWasHidden_ = false;
};
