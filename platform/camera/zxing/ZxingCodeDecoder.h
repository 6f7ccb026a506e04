#pragma once

#include "platform/camera/CodeDecoder.h"

// Reads codes with ZXing-cpp, trying hard, in the kinds asked for.
class ZxingCodeDecoder : public CodeDecoder {
public:
    std::optional<QString> read(const QImage &image, CodeReader::Kinds kinds) const override;
};
