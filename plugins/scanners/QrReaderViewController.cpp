/*
 * Shows the camera with a QML overlay and passes codes and cancel taps on to a replaceable
 * listener. Reading follows visibility: it starts in viewWillAppear and stops in viewDidDisappear,
 * so the same object can be shown again and again. Closing is left to the listener.
 */
#include "plugins/scanners/QrReaderViewController.h"

#include "platform/camera/CameraSource.h"
#include "platform/views/LocalizedText.h"

#include <QQuickItem>

std::shared_ptr<QrReaderViewController> QrReaderViewController::create() {
    return ViewController::create<QrReaderViewController>();
}

QrReaderViewController::QrReaderViewController() : CameraScreen(CodeReader::Kinds::Qr) {}

QQuickItem *QrReaderViewController::createView() {
    QQuickItem *root =
        createScreen(QUrl(QStringLiteral("qrc:/lumo/plugins/scanners/qml/QrReaderView.qml")),
                     {{QStringLiteral("cancelTitle"), LocalizedText::text(QStringLiteral("取消"))}});
    if (screen()) {
        connect(screen(), SIGNAL(cancelTapped()), this, SLOT(cancel()));
        connect(screen(), SIGNAL(switchTapped()), this, SLOT(switchCamera()));
    }
    return root;
}

void QrReaderViewController::viewWillAppear() {
    // Set on each appearance, since the view outlives a single showing.
    if (screen())
        screen()->setProperty("hasFrontCamera", CameraSource::shared().hasFrontCamera());
    startReading();
}

void QrReaderViewController::viewDidDisappear() {
    stopReading();
}

void QrReaderViewController::codeRead(const QString &text) {
    const Listener listener = listener_; // the listener may replace itself while it runs
    if (listener.didRead)
        listener.didRead(text);
}

void QrReaderViewController::cancel() {
    // Works on a copy, as in codeRead: the barcode plugin's handler clears the listener while it
    // is still running.
    const Listener listener = listener_;
    if (listener.didCancel)
        listener.didCancel();
}

void QrReaderViewController::switchCamera() {
    CameraSource &camera = CameraSource::shared();
    camera.setUsingFrontCamera(!camera.isUsingFrontCamera());
}
