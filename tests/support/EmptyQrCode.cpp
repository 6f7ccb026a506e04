/*
 * Computes a fixed QR symbol and paints it. codewords() produces the data and error correction
 * bytes, modules() lays out the grid, and picture() scales it to pixels. Two grids go through the
 * drawing steps: one holds the colours, the other marks modules taken by fixed patterns. The
 * patterns and format bits have to be drawn first, since drawData() fills whatever is not yet
 * reserved.
 */
#include "EmptyQrCode.h"

#include <QPainter>

#include <array>

namespace {

constexpr int size = 21;
// 19 + 7 = 26 codewords are 208 bits, exactly the number of modules left free by the patterns and
// format bits.
constexpr int dataCodewords = 19;
constexpr int errorCodewords = 7;
constexpr int quietZone = 4;

using Modules = std::array<std::array<bool, size>, size>;

// A product in GF(256) with the QR code's polynomial x^8 + x^4 + x^3 + x^2 + 1.
quint8 multiply(quint8 x, quint8 y) {
    int product = 0;
    for (int bit = 7; bit >= 0; --bit) {
        // Doubles the product and, when bit 7 was set, folds the overflow back below 256: 0x80
        // times 2 gives 0x100 ^ 0x11D = 0x1D.
        product = (product << 1) ^ ((product >> 7) * 0x11D);
        product ^= ((y >> bit) & 1) * x;
    }
    return quint8(product);
}

std::array<quint8, errorCodewords> errorCorrection(const std::array<quint8, dataCodewords> &data) {
    // Holds the coefficients from the highest power down, with the leading 1 left out. It starts
    // as the polynomial 1, and each round multiplies it by (x + root), root running through 2^0 to
    // 2^6.
    std::array<quint8, errorCodewords> divisor{};
    divisor.back() = 1;
    quint8 root = 1;
    for (int i = 0; i < errorCodewords; ++i) {
        for (int j = 0; j < errorCodewords; ++j) {
            divisor[j] = multiply(divisor[j], root);
            if (j + 1 < errorCodewords)
                divisor[j] ^= divisor[j + 1];
        }
        root = multiply(root, 2);
    }
    std::array<quint8, errorCodewords> remainder{};
    // Polynomial long division, one data byte at a time: the remainder shifts by one place, then
    // the divisor times the outgoing factor is added by XOR.
    for (const quint8 byte : data) {
        const quint8 factor = byte ^ remainder.front();
        std::copy(remainder.begin() + 1, remainder.end(), remainder.begin());
        remainder.back() = 0;
        for (int i = 0; i < errorCodewords; ++i)
            remainder[i] ^= multiply(divisor[i], factor);
    }
    return remainder;
}

// Mode 0100 (bytes), count 0, terminator 0000, then the pad bytes; its error correction after it.
std::array<quint8, dataCodewords + errorCodewords> codewords() {
    std::array<quint8, dataCodewords> data{0x40, 0x00};
    // Mode, count and terminator take 4 + 8 + 4 = 16 bits, exactly two bytes, so padding starts at
    // index 2 with 0xEC.
    for (int i = 2; i < dataCodewords; ++i)
        data[i] = i % 2 == 0 ? 0xEC : 0x11;
    std::array<quint8, dataCodewords + errorCodewords> all{};
    const std::array<quint8, errorCodewords> error = errorCorrection(data);
    std::copy(data.begin(), data.end(), all.begin());
    std::copy(error.begin(), error.end(), all.begin() + dataCodewords);
    return all;
}

void drawFinder(Modules &dark, Modules &reserved, int top, int left) {
    for (int row = -1; row <= 7; ++row)
        for (int column = -1; column <= 7; ++column) {
            const int y = top + row;
            const int x = left + column;
            if (y < 0 || y >= size || x < 0 || x >= size)
                continue;
            // Distance from the centre in square rings: 0, 1 and 3 are dark, 2 is light, and 4 is
            // the light separator. Parts of the separator outside the symbol are skipped above.
            const int ring = std::max(std::abs(row - 3), std::abs(column - 3));
            dark[y][x] = ring != 2 && ring != 4;
            reserved[y][x] = true;
        }
}

// Level L (01) with mask 0, its BCH code, masked as the standard asks.
void drawFormat(Modules &dark, Modules &reserved) {
    const int format = 0b01000;
    int remainder = format;
    // Leaves the 10-bit remainder of the division by 0x537. For format 8 it is 0x3D6, and the
    // masked result is 0x77C4.
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    const int bits = ((format << 10) | remainder) ^ 0x5412;
    const auto put = [&](int x, int y, int bit) {
        dark[y][x] = (bits >> bit) & 1;
        reserved[y][x] = true;
    };
    for (int i = 0; i <= 5; ++i)
        put(8, i, i);
    // The first copy bends round the top left finder and steps over row 6 and column 6, which
    // belong to the timing pattern.
    put(8, 7, 6);
    put(8, 8, 7);
    put(7, 8, 8);
    for (int i = 9; i < 15; ++i)
        put(14 - i, 8, i);
    // The second copy is split: bits 0 to 7 go beside the top right finder, 8 to 14 beside the
    // bottom left one.
    for (int i = 0; i < 8; ++i)
        put(size - 1 - i, 8, i);
    for (int i = 8; i < 15; ++i)
        put(8, size - 15 + i, i);
    // The dark module beside the lower format copy.
    dark[size - 8][8] = reserved[size - 8][8] = true;
}

// The codewords in the two-column zigzag from the bottom right, mask 0 ((x + y) even) applied.
void drawData(Modules &dark, const Modules &reserved) {
    const auto bytes = codewords();
    int bit = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        // Column 6 is all timing and finder, so the pairs go from 8-7 straight to 5-4.
        if (right == 6)
            right = 5;
        // Alternates from pair to pair, also across the skipped column: 20 goes up, 18 down, 8 up,
        // 5 down.
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < size; ++step)
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                const int y = upward ? size - 1 - step : step;
                if (reserved[y][x])
                    continue;
                const bool on = (bytes[bit / 8] >> (7 - bit % 8)) & 1;
                dark[y][x] = on != ((x + y) % 2 == 0);
                ++bit;
            }
    }
}

Modules modules() {
    Modules dark{};
    Modules reserved{};
    drawFinder(dark, reserved, 0, 0);
    drawFinder(dark, reserved, 0, size - 7);
    drawFinder(dark, reserved, size - 7, 0);
    // Timing pattern between the separators, indices 8 to 12, dark on even ones.
    for (int i = 8; i < size - 8; ++i) {
        dark[6][i] = dark[i][6] = i % 2 == 0;
        reserved[6][i] = reserved[i][6] = true;
    }
    drawFormat(dark, reserved);
    drawData(dark, reserved);
    return dark;
}

} // namespace

QImage EmptyQrCode::picture(int module) {
    // With 4 pixels per module the side is (21 + 8) * 4 = 116.
    const int side = (size + 2 * quietZone) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const Modules dark = modules();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (dark[y][x])
                painter.fillRect((x + quietZone) * module, (y + quietZone) * module, module, module,
                                 Qt::black);
    return image;
}
