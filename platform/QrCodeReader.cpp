/*
 * Finds a QR code in a picture with ZXing; readFile() loads the picture and hands it to read(),
 * where a failed load arrives as a null image and gives no result.
 */
#include "platform/QrCodeReader.h"

#include <QImageReader>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

std::optional<QString> QrCodeReader::read(const QImage &image) {
    if (image.isNull())
        return std::nullopt;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view points into gray's pixels without copying them, so gray must outlive the decoding.
    // The row length is passed because QImage pads rows to four bytes: 101 pixels take 104.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(
        view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true));
    if (!result.isValid())
        return std::nullopt;
    return QString::fromStdString(result.text());
}

std::optional<QString> QrCodeReader::readFile(const QString &path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return read(reader.read());
}
