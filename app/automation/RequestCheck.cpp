/*
 * Checks a request's JSON against a spec that is itself JSON, and hands back an edited copy, or
 * nullopt with a sentence in *error. members() runs three passes in turn: typesHold() rejects
 * unknown names and wrong types through the nested levels, rulesHold() counts which members were
 * given together, and limitsHold() tests values, fills in defaults and clamps. A nested object
 * goes from limitsHold() back through members() with its own spec and rules. query() first turns
 * the query's texts into numbers, then uses limitsHold() on them too.
 */
#include "app/automation/RequestCheck.h"

#include <QRegularExpression>

namespace {

QString name(const QJsonObject &member) {
    return member.value(QStringLiteral("name")).toString();
}

QString typeOf(const QJsonObject &member) {
    return member.value(QStringLiteral("type")).toString();
}

// What a wrong value should have been, as the errors say it; nothing for members of any type.
QString expected(const QString &type) {
    if (type == u"string")
        return QStringLiteral("a text");
    if (type == u"number")
        return QStringLiteral("a number");
    if (type == u"boolean")
        return QStringLiteral("true or false");
    if (type == u"object")
        return QStringLiteral("an object");
    return {};
}

bool hasType(const QJsonValue &value, const QString &type) {
    if (type == u"string")
        return value.isString();
    if (type == u"number")
        return value.isDouble();
    if (type == u"boolean")
        return value.isBool();
    if (type == u"object")
        return value.isObject();
    // Other types, "point" among them, pass here; limitsHold() checks a point's shape and place.
    return true;
}

QStringList names(const QJsonArray &spec) {
    QStringList found;
    for (const QJsonValue member : spec)
        found << name(member.toObject());
    return found;
}

} // namespace

std::optional<QJsonObject> RequestCheck::members(const QJsonArray &spec, const QJsonArray &rules,
                                                 QJsonObject given, QString *error) const {
    // The rules run before limitsHold() inserts defaults, so a defaulted member does not count as
    // given. Filling defaults in first would make a oneOf rule fail for members the client never
    // sent.
    if (!typesHold(spec, given, QString(), error) || !rulesHold(rules, given, error))
        return std::nullopt;
    for (const QJsonValue member : spec)
        if (!limitsHold(member.toObject(), given, error))
            return std::nullopt;
    return given;
}

bool RequestCheck::typesHold(const QJsonArray &spec, QJsonObject &given, const QString &prefix,
                             QString *error) const {
    const QStringList known = names(spec);
    for (auto it = given.begin(); it != given.end(); ++it) {
        if (known.contains(it.key()))
            continue;
        *error = prefix + (known.isEmpty()
                               ? QStringLiteral("This route takes no member; '%1' was given.").arg(it.key())
                               : QStringLiteral("Unknown member '%1'; this route takes %2.")
                                     .arg(it.key(), known.join(QStringLiteral(", "))));
        return false;
    }
    // A null passes for an untyped member, is dropped for an object one, and is a type error for a
    // text, number or flag.
    for (const QJsonValue value : spec) {
        const QJsonObject member = value.toObject();
        const QJsonValue found = given.value(name(member));
        // An object member given as null is not given.
        if (typeOf(member) == u"object" && found.isNull())
            given.remove(name(member));
        else if (!found.isUndefined() && !hasType(found, typeOf(member))) {
            *error =
                prefix +
                QStringLiteral("The member '%1' must be %2.").arg(name(member), expected(typeOf(member)));
            return false;
        }
    }
    // Nested objects are checked only once this level's types hold, so the value read below is an
    // object wherever the spec says so.
    for (const QJsonValue value : spec) {
        const QJsonObject member = value.toObject();
        if (!member.contains(QStringLiteral("members")) || !given.contains(name(member)))
            continue;
        QJsonObject inner = given.value(name(member)).toObject();
        const QString innerPrefix = member.value(QStringLiteral("prefix")).toString();
        if (!typesHold(member.value(QStringLiteral("members")).toArray(), inner, innerPrefix, error))
            return false;
        // toObject() gave a copy, so the nested level's dropped nulls must be written back.
        given.insert(name(member), inner);
    }
    return true;
}

// A member counts as given when it is there and not null; a flag only when it is true, unless the
// rule counts false ones too.
bool RequestCheck::rulesHold(const QJsonArray &rules, const QJsonObject &given, QString *error) const {
    for (const QJsonValue value : rules) {
        const QJsonObject rule = value.toObject();
        const bool countsFalse = rule.value(QStringLiteral("countsFalse")).toBool();
        const auto count = [&](const QString &kind, qsizetype *total) {
            const QJsonArray members = rule.value(kind).toArray();
            qsizetype counted = 0;
            for (const QJsonValue member : members) {
                const QJsonValue v = given.value(member.toString());
                // For a oneOf rule over a and b, {a: false, b: 1} counts 1 and holds; with
                // countsFalse it counts 2 and fails.
                counted += !v.isUndefined() && !v.isNull() && (countsFalse || v != QJsonValue(false));
            }
            *total = members.size();
            return counted;
        };
        qsizetype total = 0;
        bool holds = true;
        if (rule.contains(QStringLiteral("anyOf")))
            holds = count(QStringLiteral("anyOf"), &total) > 0;
        else if (rule.contains(QStringLiteral("oneOf")))
            holds = count(QStringLiteral("oneOf"), &total) == 1;
        else if (rule.contains(QStringLiteral("atMostOne")))
            holds = count(QStringLiteral("atMostOne"), &total) <= 1;
        else if (rule.contains(QStringLiteral("allOrNone"))) {
            // Over x and y, a count of 0 or 2 holds and a count of 1 fails.
            const qsizetype counted = count(QStringLiteral("allOrNone"), &total);
            holds = counted == 0 || counted == total;
        }
        if (!holds) {
            *error = sentence(rule);
            return false;
        }
    }
    return true;
}

// Handles one member: a missing one is refused or given its default, a nested object goes through
// members(), and a plain value must meet its limits before it is clamped. A default is inserted as
// it stands, without passing the limits below.
bool RequestCheck::limitsHold(const QJsonObject &member, QJsonObject &given, QString *error) const {
    const QString key = name(member);
    QJsonValue value = given.value(key);
    if (value.isUndefined()) {
        if (member.value(QStringLiteral("required")).toBool()) {
            *error = sentence(member);
            return false;
        }
        if (member.contains(QStringLiteral("default")))
            given.insert(key, member.value(QStringLiteral("default")));
        return true;
    }
    if (member.contains(QStringLiteral("members"))) {
        // The nested result replaces the given object, so that its defaults and clamped values
        // reach the caller.
        std::optional<QJsonObject> inner =
            members(member.value(QStringLiteral("members")).toArray(),
                    member.value(QStringLiteral("rules")).toArray(), value.toObject(), error);
        if (inner)
            given.insert(key, *inner);
        return inner.has_value();
    }
    const QJsonArray allowed = member.value(QStringLiteral("enum")).toArray();
    const double number = value.toDouble();
    const bool clamps = member.value(QStringLiteral("clamp")).toBool();
    const QJsonValue min = member.value(QStringLiteral("min"));
    const QJsonValue max = member.value(QStringLiteral("max"));
    // Each limit counts only when the spec names it. The integer test compares the number with its
    // truncation: 3.0 passes, while 2.5 becomes 2 and fails. For a clamped member min and max are
    // left out here, since a value beyond them is corrected below, not refused.
    bool holds = (allowed.isEmpty() || allowed.contains(value)) &&
                 (!member.contains(QStringLiteral("minLength")) ||
                  value.toString().size() >= member.value(QStringLiteral("minLength")).toInt()) &&
                 (!member.value(QStringLiteral("integer")).toBool() || number == qint64(number)) &&
                 (clamps || ((min.isUndefined() || number >= min.toDouble()) &&
                             (max.isUndefined() || number <= max.toDouble())));
    if (member.contains(QStringLiteral("onScreen")))
        holds = holds && isOnScreen(value, member.value(QStringLiteral("onScreen")).toString());
    if (typeOf(member) == u"point")
        holds = holds && isOnScreen(value, QStringLiteral("point"));
    // Compiled only to learn whether the pattern is valid; the expression's own error text fills
    // {reason} in the message.
    if (holds && member.value(QStringLiteral("format")).toString() == u"regex") {
        const QRegularExpression expression(value.toString());
        if (!expression.isValid()) {
            *error = sentence(member, expression.errorString());
            return false;
        }
    }
    if (!holds) {
        *error = sentence(member);
        return false;
    }
    // With min 1 and max 10, 50 becomes 10. The spec must give both ends, as a missing one would
    // read as 0.
    if (clamps)
        given.insert(key, std::clamp(number, min.toDouble(), max.toDouble()));
    return true;
}

// A point is {x, y} and nothing else; every coordinate lies on the screen, its far edges outside.
bool RequestCheck::isOnScreen(const QJsonValue &value, const QString &axis) const {
    if (axis == u"point") {
        const QJsonObject point = value.toObject();
        // The size test refuses extra members: {x, y, z} has 3.
        return point.size() == 2 && isOnScreen(point.value(QStringLiteral("x")), QStringLiteral("x")) &&
               isOnScreen(point.value(QStringLiteral("y")), QStringLiteral("y"));
    }
    const double limit = axis == u"x" ? screen_.width() : screen_.height();
    // On a screen 400 wide, x may be 0 or 399.5 but not 400.
    return value.isDouble() && value.toDouble() >= 0 && value.toDouble() < limit;
}

// Fills the placeholders of a member's or a rule's "message". The reason goes in last, so that
// braces inside it are not taken for another placeholder.
QString RequestCheck::sentence(const QJsonObject &member, const QString &reason) const {
    QStringList allowed;
    for (const QJsonValue value : member.value(QStringLiteral("enum")).toArray())
        allowed << value.toVariant().toString();
    QString text = member.value(QStringLiteral("message")).toString();
    return text.replace(QStringLiteral("{width}"), QString::number(screen_.width()))
        .replace(QStringLiteral("{height}"), QString::number(screen_.height()))
        .replace(QStringLiteral("{enum}"), allowed.join(QStringLiteral(", ")))
        .replace(QStringLiteral("{reason}"), reason);
}

std::optional<QJsonObject> RequestCheck::query(const AutomationSchema::Route &route, const QUrlQuery &query,
                                               QString *error) const {
    QJsonObject given;
    for (const QJsonValue value : route.query) {
        const QJsonObject item = value.toObject();
        const QString text = query.queryItemValue(name(item));
        // An item without a value counts as not given, so its default or its "required" applies
        // later.
        if (text.isEmpty())
            continue;
        bool ok = false;
        // Takes whole decimal numbers only: "12.5" and "abc" fail with the route's message.
        const qint64 number = text.toLongLong(&ok);
        if (!ok) {
            *error = route.queryMessage;
            return std::nullopt;
        }
        given.insert(name(item), number);
    }
    for (const QJsonValue value : route.query) {
        QJsonObject item = value.toObject();
        const QJsonValue min = item.value(QStringLiteral("min"));
        // Tested apart from limitsHold(), which would raise a clamped item to its min without an
        // error. With min 1, max 100 and clamp, 0 is refused here while 500 becomes 100. A missing
        // item reads as min itself and so passes.
        if (!min.isUndefined() && given.value(name(item)).toDouble(min.toDouble()) < min.toDouble()) {
            *error = route.queryMessage;
            return std::nullopt;
        }
        // limitsHold() takes its error from the member's message, so the route's sentence is put
        // into this copy of the item.
        item.insert(QStringLiteral("message"), route.queryMessage);
        if (!limitsHold(item, given, error))
            return std::nullopt;
    }
    return given;
}
