#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Reads one code from a picture with ZXing-cpp; safe to call from any thread.
class CodeReader {
public:
    enum class Kinds {
        Qr,
        // The scan view's kinds: Aztec, Code 128, Code 39, Code 93, EAN-13, EAN-8, PDF417, QR,
        // UPC-E, Interleaved 2 of 5 (ITF-14 too) and Data Matrix.
        ScanView,
    };

    // The code's text (which may be empty); nothing when the picture holds no readable code.
    static std::optional<QString> read(const QImage &image, Kinds kinds);
};
