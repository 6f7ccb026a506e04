#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Reads one code from a picture with ZXing-cpp, through the code module loaded on the first read;
// safe to call from any thread.
class CodeReader {
public:
    // What a scanner answers when the code module cannot be loaded.
    static inline const QString unavailableText =
        QStringLiteral("Codes cannot be read: the code reader is missing.");

    enum class Kinds {
        Qr,
        // The scan view's kinds: Aztec, Code 128, Code 39, Code 93, EAN-13, EAN-8, PDF417, QR,
        // UPC-E, Interleaved 2 of 5 (ITF-14 too) and Data Matrix.
        ScanView,
    };

    // Whether codes can be read: false, with a log line, when the code module cannot be loaded.
    static bool isAvailable();
    // The code's text (which may be empty); nothing when the picture holds no readable code or the
    // code module cannot be loaded.
    static std::optional<QString> read(const QImage &image, Kinds kinds);
};
