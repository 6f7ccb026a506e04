/*
 * Turns a picture into 8-bit gray, the single brightness channel that ZXing is told to expect, and
 * returns the text of the code it finds.
 */
#include "platform/camera/zxing/ZxingCodeDecoder.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace {

ZXing::BarcodeFormats formatsOf(CodeReader::Kinds kinds) {
    using ZXing::BarcodeFormat;
    if (kinds == CodeReader::Kinds::Qr)
        return BarcodeFormat::QRCode;
    return BarcodeFormat::Aztec | BarcodeFormat::Code128 | BarcodeFormat::Code39 | BarcodeFormat::Code93 |
           BarcodeFormat::EAN13 | BarcodeFormat::EAN8 | BarcodeFormat::PDF417 | BarcodeFormat::QRCode |
           BarcodeFormat::UPCE | BarcodeFormat::ITF | BarcodeFormat::DataMatrix;
}

} // namespace

extern "C" Q_DECL_EXPORT CodeDecoder *lumoMakeCodeDecoder() {
    return new ZxingCodeDecoder;
}

std::optional<QString> ZxingCodeDecoder::read(const QImage &image, CodeReader::Kinds kinds) const {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels, so gray must live until the read is done. The row length
    // is passed because QImage pads rows to four bytes: a width of 638 takes 640.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(formatsOf(kinds)).setTryHarder(true));
    if (!result.isValid())
        return std::nullopt;
    // A code with an empty text still counts as read, unlike the nullopt above.
    return QString::fromStdString(result.text());
}
