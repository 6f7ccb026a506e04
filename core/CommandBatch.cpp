/*
 * Turns the JSON text of a batch into commands in the order the page sent them. The text goes
 * through the quick reader first and through Qt's parser if that yields no list; each element is
 * then checked and converted on its own. A text that is no array gives an empty result, while a
 * bad element costs only itself.
 */
#include "core/CommandBatch.h"

#include "core/JsonReader.h"
#include "core/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const int commandLength = 4;
const int awaitingCommandLength = 5;

// A null id passes and later becomes an empty string, which the bridge takes to mean that no
// answer is wanted.
bool isTextOrNull(const QVariant &value) {
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Nullptr;
}

std::optional<PluginCommand> toCommand(const QVariant &element) {
    const QVariantList fields = element.toList();
    if (element.typeId() != QMetaType::QVariantList ||
        (fields.size() != commandLength && fields.size() != awaitingCommandLength)) {
        Log::write(QStringLiteral("ERROR: Dropped a command that is not an array of four or five elements."));
        return std::nullopt;
    }
    const QVariant &callbackId = fields.at(0), &service = fields.at(1), &action = fields.at(2),
                   &arguments = fields.at(3);
    // For four elements value(4) gives an invalid variant, where at(4) would be out of range. It
    // passes the check below and toBool() makes it false.
    const QVariant awaits = fields.value(4);
    if (!isTextOrNull(callbackId) || !isTextOrNull(service) || !isTextOrNull(action) ||
        arguments.typeId() != QMetaType::QVariantList ||
        !(!awaits.isValid() || awaits.typeId() == QMetaType::Bool)) {
        Log::write(QStringLiteral("ERROR: Dropped a command whose elements are of the wrong kinds."));
        return std::nullopt;
    }
    // A null service or action passed the check of kinds and is caught here, since it converts to
    // empty text.
    if (service.toString().isEmpty() || action.toString().isEmpty()) {
        Log::write(QStringLiteral("ERROR: Classname and/or methodName not found for command."));
        return std::nullopt;
    }
    return PluginCommand{callbackId.toString(), service.toString(), action.toString(), arguments.toList(),
                         awaits.toBool()};
}

// The toolkit's reader, for what the quick reader declines: it also says what is wrong.
std::optional<QVariantList> readWithToolkit(const QString &text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        Log::print(
            QStringLiteral("ERROR: Dropped a command batch that is not a JSON array: %@"),
            {error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an array")});
        return std::nullopt;
    }
    return document.array().toVariantList();
}

std::optional<QVariantList> readElements(const QString &text) {
    // A valid JSON value that is not an array also falls through, so that the toolkit's path logs
    // it.
    if (const std::optional<QVariant> value = JsonReader::read(text);
        value && value->typeId() == QMetaType::QVariantList)
        return value->toList();
    return readWithToolkit(text);
}

} // namespace

std::vector<PluginCommand> CommandBatch::parse(const QString &text) {
    const std::optional<QVariantList> elements = readElements(text);
    if (!elements)
        return {};
    std::vector<PluginCommand> commands;
    commands.reserve(size_t(elements->size()));
    for (const QVariant &element : *elements)
        if (auto command = toCommand(element))
            commands.push_back(std::move(*command));
    return commands;
}
