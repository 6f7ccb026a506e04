/*
 * Checks a request's members against the names a route takes, then hands them out by type. The
 * constructor looks for unknown names, the typed readers for wrong types, and both write to the
 * one error_ text, where the first fault stays. A reader gives nullopt for a missing member and
 * for a wrong type alike, so callers have to look at error() after reading.
 */
#include "app/automation/RequestMembers.h"

RequestMembers::RequestMembers(const QJsonObject &object, const QStringList &known) : object_(object) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key())) {
            // Both texts go into one arg call, so a percent sign in the member's name is not taken
            // for a place marker.
            error_ = known.isEmpty()
                         ? QStringLiteral("This route takes no member; '%1' was given.").arg(it.key())
                         : QStringLiteral("Unknown member '%1'; this route takes %2.")
                               .arg(it.key(), known.join(QStringLiteral(", ")));
            return;
        }
    }
}

void RequestMembers::wrongType(const QString &name, const char *expected) {
    // Keeps an earlier error, also one from the constructor.
    if (error_.isEmpty())
        error_ = QStringLiteral("The member '%1' must be %2.").arg(name, QLatin1String(expected));
}

std::optional<QString> RequestMembers::text(const QString &name) {
    const QJsonValue value = object_.value(name);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString()) {
        wrongType(name, "a text");
        return std::nullopt;
    }
    return value.toString();
}

std::optional<double> RequestMembers::number(const QString &name) {
    const QJsonValue value = object_.value(name);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isDouble()) {
        wrongType(name, "a number");
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<bool> RequestMembers::flag(const QString &name) {
    const QJsonValue value = object_.value(name);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isBool()) {
        wrongType(name, "true or false");
        return std::nullopt;
    }
    return value.toBool();
}

std::optional<QJsonObject> RequestMembers::object(const QString &name) {
    const QJsonValue value = object_.value(name);
    // Unlike in the other readers, null counts as absent here and is no error.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject()) {
        wrongType(name, "an object");
        return std::nullopt;
    }
    return value.toObject();
}
