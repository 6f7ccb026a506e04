#pragma once

#include <QHash>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

// Hands pictures that C++ has made (decoded pictures, rendered PDF pages) to QML Image items as
// "image://lumopreview/<id>" sources.
class PreviewImageProvider : public QQuickImageProvider {
public:
    // Keeps the picture until it is released; the source to show it by.
    static QString add(const QImage &image);
    static void release(const QString &source);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    PreviewImageProvider();
    static PreviewImageProvider &installed();

    QHash<QString, QImage> images_;
    quint64 nextId_ = 1;
};
