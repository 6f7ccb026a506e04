#pragma once

#include <QQuickImageProvider>

// Hands the shared camera's latest picture to QML: an Image whose source is pictureSource() with
// a changing frame number shows each new picture.
class CameraImageProvider : public QQuickImageProvider {
public:
    CameraImageProvider();

    // The source of the camera's picture numbered frameNumber; registers the provider once.
    static QString pictureSource(quint64 frameNumber);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
