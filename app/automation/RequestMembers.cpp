/*
 * Gives a request's members as optionals: a missing or null member is nullopt, while a present one
 * of another JSON type comes back as Qt's default for the asked type (empty text, 0 or an empty
 * object).
 */
#include "app/automation/RequestMembers.h"

bool RequestMembers::has(const QString &name) const {
    const QJsonValue value = object_.value(name);
    return !value.isUndefined() && !value.isNull();
}

std::optional<QString> RequestMembers::text(const QString &name) const {
    return has(name) ? std::optional<QString>(object_.value(name).toString()) : std::nullopt;
}

std::optional<double> RequestMembers::number(const QString &name) const {
    return has(name) ? std::optional<double>(object_.value(name).toDouble()) : std::nullopt;
}

std::optional<QJsonObject> RequestMembers::object(const QString &name) const {
    return has(name) ? std::optional<QJsonObject>(object_.value(name).toObject()) : std::nullopt;
}
