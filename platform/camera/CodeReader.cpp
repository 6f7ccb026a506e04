#include "platform/camera/CodeReader.h"

#include "platform/camera/CodeDecoder.h"
#include "platform/modules/ModuleLibrary.h"

#include <memory>

namespace {

// Loaded on the first call from whichever thread, once; kept until exit.
const CodeDecoder *decoder() {
    static const std::unique_ptr<CodeDecoder> loaded(
        ModuleLibrary::make<CodeDecoder>(CodeDecoder::moduleFile, CodeDecoder::factory));
    return loaded.get();
}

} // namespace

bool CodeReader::isAvailable() {
    return decoder() != nullptr;
}

std::optional<QString> CodeReader::read(const QImage &image, Kinds kinds) {
    if (image.isNull() || !decoder())
        return std::nullopt;
    return decoder()->read(image, kinds);
}
