#pragma once

#include "platform/camera/CodeReader.h"

// What reads codes for CodeReader. Its one implementation, on ZXing-cpp, lives in the code module
// (platform/camera/zxing), loaded on the first read, so that a start without a scan maps no ZXing.
class CodeDecoder {
public:
    static constexpr const char *moduleFile = "liblumo-codes.so";
    static constexpr const char *factory = "lumoMakeCodeDecoder";

    virtual ~CodeDecoder() = default;
    // As CodeReader::read, for a picture that is not null; safe to call from any thread.
    virtual std::optional<QString> read(const QImage &image, CodeReader::Kinds kinds) const = 0;
};

// The code module's factory; the caller owns the decoder.
extern "C" CodeDecoder *lumoMakeCodeDecoder();
