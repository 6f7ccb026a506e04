/*
 * Narrows the general code reader to QR codes; a picture file becomes an image first, then takes
 * the same path.
 */
#include "platform/camera/QrCodeReader.h"

#include "platform/camera/CodeReader.h"

#include <QImageReader>

std::optional<QString> QrCodeReader::read(const QImage &image) {
    return CodeReader::read(image, CodeReader::Kinds::Qr);
}

std::optional<QString> QrCodeReader::readFile(const QString &path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return read(reader.read());
}
