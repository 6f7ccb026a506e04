/*
 * Passes pictures to the shared decoder, answering a null picture before the code module is even
 * asked for, and giving no text when there is no decoder.
 */
#include "platform/camera/CodeReader.h"

#include "platform/camera/CodeDecoder.h"
#include "platform/modules/ModuleLibrary.h"

namespace {

const CodeDecoder *decoder() {
    return ModuleLibrary::shared<CodeDecoder>();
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
