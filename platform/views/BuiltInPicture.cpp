/*
 * Decodes one PNG with format detection off, so other bytes give a null image.
 */
#include "platform/views/BuiltInPicture.h"

#include <QImageReader>

QImage BuiltInPicture::read(const QString &resourcePath) {
    QImageReader reader(resourcePath, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
