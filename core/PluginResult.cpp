/*
 * Builds the answers to pages and turns their message into JSON text.
 */
#include "core/PluginResult.h"

#include "core/JsonText.h"

#include <array>

PluginResult PluginResult::withStatus(Status status) {
    return PluginResult(status, statusText(status));
}

PluginResult PluginResult::withStatus(Status status, const QVariant &message) {
    return PluginResult(status, message);
}

QString PluginResult::statusText(Status status) {
    // The order follows the values of Status: INVALID_ACTION is 7 and finds the eighth text. A new
    // status needs its text at the matching place and a larger array size.
    static const std::array<const char *, 10> texts = {
        "No result",     "OK",       "Class not found", "Illegal access", "Instantiation error",
        "Malformed url", "IO error", "Invalid action",  "JSON error",     "Error"};
    const int index = int(status);
    return index >= 0 && index < int(texts.size()) ? QString::fromLatin1(texts[size_t(index)]) : QString();
}

QString PluginResult::encodedMessage() const {
    // A message that cannot be written becomes null, so the result is still one JSON value.
    return JsonText::write(message_).value_or(QStringLiteral("null"));
}
