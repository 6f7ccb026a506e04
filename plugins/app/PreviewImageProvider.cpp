/*
 * Keeps pictures in a table under running numbers and serves them to QML by those numbers. The one
 * instance is made and given to the engine on first use, and a picture stays until its source is
 * released.
 */
#include "plugins/app/PreviewImageProvider.h"

#include "platform/views/QuickEngine.h"

#include <QQmlEngine>

namespace {
const QString providerId = QStringLiteral("lumopreview");
const QString sourcePrefix = QStringLiteral("image://lumopreview/");
} // namespace

PreviewImageProvider::PreviewImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

PreviewImageProvider &PreviewImageProvider::installed() {
    static PreviewImageProvider *provider = [] {
        auto *made = new PreviewImageProvider;
        QuickEngine::engine().addImageProvider(providerId, made); // the engine owns it
        return made;
    }();
    return *provider;
}

QString PreviewImageProvider::add(const QImage &image) {
    PreviewImageProvider &provider = installed();
    // Numbers are not reused, so a picture that QML has cached under an old source cannot appear
    // for a new one.
    const QString id = QString::number(provider.nextId_++);
    provider.images_.insert(id, image);
    return sourcePrefix + id;
}

void PreviewImageProvider::release(const QString &source) {
    if (source.startsWith(sourcePrefix))
        installed().images_.remove(source.mid(sourcePrefix.size()));
}

QImage PreviewImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    QImage image = images_.value(id);
    // Reports the full size, before scaling. An unknown or released id gives a null image.
    if (size)
        *size = image.size();
    if (requestedSize.isValid() && !image.isNull())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
