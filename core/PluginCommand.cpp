#include "core/PluginCommand.h"

std::optional<QVariantMap> PluginCommand::mapArgument(qsizetype index) const {
    const QVariant value = argument(index);
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QString> PluginCommand::textArgument(qsizetype index) const {
    const QVariant value = argument(index);
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}
