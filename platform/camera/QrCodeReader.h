#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Reads a QR code from a picture (a camera frame or a picture file) with ZXing-cpp.
class QrCodeReader {
public:
    // The code's text (which may be empty); nothing when the picture holds no readable QR code.
    static std::optional<QString> read(const QImage &image);
    // Reads the picture file first, turned as its EXIF orientation says; nothing when the file is
    // not a picture or holds no readable QR code.
    static std::optional<QString> readFile(const QString &path);
};
