#include "core/CommandBatch.h"

#include "core/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const int commandLength = 4;
const int awaitingCommandLength = 5;

std::optional<PluginCommand> toCommand(const QJsonValue &element) {
    const QJsonArray fields = element.toArray();
    if (!element.isArray() || (fields.size() != commandLength && fields.size() != awaitingCommandLength)) {
        Log::write(QStringLiteral("ERROR: Dropped a command that is not an array of four or five elements."));
        return std::nullopt;
    }
    const QJsonValue callbackId = fields.at(0), service = fields.at(1), action = fields.at(2),
                     arguments = fields.at(3), awaits = fields.at(4);
    if (!(callbackId.isString() || callbackId.isNull()) || !(service.isString() || service.isNull()) ||
        !(action.isString() || action.isNull()) || !arguments.isArray() ||
        !(awaits.isUndefined() || awaits.isBool())) {
        Log::write(QStringLiteral("ERROR: Dropped a command whose elements are of the wrong kinds."));
        return std::nullopt;
    }
    if (service.toString().isEmpty() || action.toString().isEmpty()) {
        Log::write(QStringLiteral("ERROR: Classname and/or methodName not found for command."));
        return std::nullopt;
    }
    return PluginCommand{callbackId.isNull() ? QString() : callbackId.toString(), service.toString(),
                         action.toString(), arguments.toArray().toVariantList(), awaits.toBool()};
}

} // namespace

std::vector<PluginCommand> CommandBatch::parse(const QString &text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        Log::print(
            QStringLiteral("ERROR: Dropped a command batch that is not a JSON array: %@"),
            {error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an array")});
        return {};
    }
    const QJsonArray elements = document.array();
    std::vector<PluginCommand> commands;
    commands.reserve(size_t(elements.size()));
    for (const QJsonValue &element : elements)
        if (auto command = toCommand(element))
            commands.push_back(std::move(*command));
    return commands;
}
