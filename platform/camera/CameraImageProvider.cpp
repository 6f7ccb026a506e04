#include "platform/camera/CameraImageProvider.h"

#include "platform/camera/CameraSource.h"
#include "platform/views/QuickEngine.h"

#include <QQmlEngine>

CameraImageProvider::CameraImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QString CameraImageProvider::pictureSource(quint64 frameNumber) {
    static const bool registered = [] {
        // The engine takes ownership of the provider, and the static initializer runs once however
        // many sources are asked for.
        QuickEngine::engine().addImageProvider(QStringLiteral("camera"), new CameraImageProvider);
        return true;
    }();
    Q_UNUSED(registered)
    return QStringLiteral("image://camera/%1").arg(frameNumber);
}

// The number in the address is ignored: it only makes each address new, so that QML asks again
// instead of reusing the picture loaded before.
QImage CameraImageProvider::requestImage(const QString &, QSize *size, const QSize &) {
    const QImage frame = CameraSource::shared().currentFrame();
    if (size)
        *size = frame.size();
    return frame;
}
