#pragma once

#include "platform/camera/CodeReader.h"
#include "platform/views/ViewController.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class FrameReader;
class QQuickItem;

// A screen that shows the shared camera's picture and reads codes from its frames: it makes its
// QML screen, hands it each new picture (property "picture") while it reads, and starts and stops
// the reading. When to read and what a code read does are the derived screen's.
class CameraScreen : public ViewController {
    Q_OBJECT
public:
    // Why a scan cannot start: no camera (CameraSource::unavailableText) or no code reader
    // (CodeReader::unavailableText); nothing when it can.
    static std::optional<QString> whyScanningIsUnavailable();

    bool isReading() const;

protected:
    explicit CameraScreen(CodeReader::Kinds kinds);

    // A root item holding the QML screen, which fills it; the root alone when the screen cannot
    // be made.
    QQuickItem *createScreen(const QUrl &source, const QVariantMap &properties);
    QQuickItem *screen() const;

    // Reads from the back camera, starting the shared camera and showing its latest picture;
    // stopping releases the camera. A screen that goes away stops reading by itself.
    void startReading();
    void stopReading();

    // A code read while reading; called on the main thread.
    virtual void codeRead(const QString &text) = 0;

private:
    void showFrame();

    FrameReader *reader_ = nullptr;
    QPointer<QQuickItem> screen_;
};
