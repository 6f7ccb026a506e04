#pragma once

#include <QImage>

// A QR code whose text is empty, laid out module by module (qrencode and zint refuse empty input):
// version 1, error correction level L, mask 0, one byte-mode segment of length 0.
class EmptyQrCode {
public:
    // Black modules on white, MODULE pixels each, with the four-module quiet zone.
    static QImage picture(int module);
};
