/*
 * Compares JSON values with the types that the shared AutomationSchema writes as text, and puts
 * the first mismatch into words. answerStrays looks up the route and eventStrays the event type;
 * both then go down through the members with objectStrays and valueStrays. valueStrays splits a
 * union into its choices, oneTypeStrays goes by the shape of a single type, and the three call
 * each other for nested values. An empty string means that the value conforms, so callers test
 * isEmpty(); on the way back up, members, events and routes put their name in front of the
 * sentence.
 */
#include "SchemaConformance.h"

#include "app/automation/AutomationSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

// The parts of a type split at a separator outside brackets and quotes.
QStringList topLevel(const QString &type, QChar separator) {
    // "(string | null)[] | null" split at | gives "(string | null)[]" and "null", as the first |
    // stands at depth 1. Brackets between single quotes do not count towards the depth.
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < type.size(); ++i) {
        const QChar c = type[i];
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'{' || c == u'<' || c == u'('))
            ++depth;
        else if (!quoted && (c == u'}' || c == u'>' || c == u')'))
            --depth;
        else if (!quoted && depth == 0 && c == separator) {
            parts << type.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    parts << type.mid(start).trimmed();
    // A separator at the end, as in "{ a: T; }", leaves an empty part that would otherwise be read
    // as a member or a choice.
    parts.removeAll(QString());
    return parts;
}

// Declared ahead because oneTypeStrays calls it before its definition. The default argument may
// stand here only; C++ does not let the definition repeat it.
QString objectStrays(const QJsonValue &value, const QJsonObject &members,
                     const QStringList &alsoAllowed = {});

// Inline members written { a: T; b?: T }.
QJsonObject inlineMembers(const QString &type) {
    QJsonObject members;
    for (const QString &member : topLevel(type.mid(1, type.size() - 2), u';')) {
        // The first colon ends the name, so a nested type keeps its own: "a: { x: number }" gives
        // "a" and "{ x: number }". A ? stays on the key, where objectStrays looks for it.
        const qsizetype colon = member.indexOf(u':');
        members.insert(member.left(colon).trimmed(), member.mid(colon + 1).trimmed());
    }
    return members;
}

QString oneTypeStrays(const QJsonValue &value, const QString &type) {
    const AutomationSchema &schema = AutomationSchema::shared();
    const auto wrong = [&] {
        // QJsonDocument takes only an array or an object at its top, so the value is wrapped: 5
        // reads as "[5] is not string".
        return QStringLiteral("%1 is not %2")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)), type);
    };
    // This has to come before the tests on the first character: "(a | b)[]", "{ x: number }[]" and
    // "'a'[]" are arrays, whatever they begin with. One pair of brackets is taken off, so "T[][]"
    // comes back here for its inner arrays.
    if (type.endsWith(QStringLiteral("[]"))) {
        if (!value.isArray())
            return wrong();
        for (const QJsonValue item : value.toArray())
            if (const QString stray = SchemaConformance::valueStrays(item, type.chopped(2)); !stray.isEmpty())
                return stray;
        return {};
    }
    if (type.startsWith(u'(') && type.endsWith(u')'))
        return SchemaConformance::valueStrays(value, type.mid(1, type.size() - 2));
    // toString() gives an empty text for a value that is no string, so isString() keeps a number
    // from passing as the literal ''.
    if (type.startsWith(u'\''))
        return value.toString() == type.mid(1, type.size() - 2) && value.isString() ? QString() : wrong();
    if (type == u"string")
        return value.isString() ? QString() : wrong();
    if (type == u"number")
        return value.isDouble() ? QString() : wrong();
    if (type == u"boolean")
        return value.isBool() ? QString() : wrong();
    if (type == u"true")
        return value == QJsonValue(true) ? QString() : wrong();
    if (type == u"null")
        return value.isNull() ? QString() : wrong();
    if (type == u"unknown")
        return {};
    if (type == u"Role")
        return schema.roles().contains(value.toString()) ? QString() : wrong();
    if (type == u"LumoEvent")
        return value.isObject() ? SchemaConformance::eventStrays(value.toObject()) : wrong();
    if (type.startsWith(QStringLiteral("Record<string,"))) {
        if (!value.isObject())
            return wrong();
        // "Record<string," is 14 characters long and the closing > is one more: "Record<string,
        // number>" has 22, so the 7 from position 14 give " number", trimmed to "number". The keys
        // are free; only the values are checked.
        const QString inner = type.mid(14, type.size() - 15).trimmed();
        for (const QJsonValue member : value.toObject())
            if (const QString stray = SchemaConformance::valueStrays(member, inner); !stray.isEmpty())
                return stray;
        return {};
    }
    if (type.startsWith(u'{'))
        return objectStrays(value, inlineMembers(type));
    // Whatever is left must be a name from the schema's types: an object lists members, a text
    // stands for another type, which may be a union. An unknown name is reported as a stray, so a
    // misspelt type cannot pass.
    const QJsonValue named = schema.types().value(type);
    if (named.isObject())
        return objectStrays(value, named.toObject());
    if (named.isString())
        return SchemaConformance::valueStrays(value, named.toString());
    return QStringLiteral("the schema names no type %1").arg(type);
}

// A member whose name ends in ? may be missing; no member beyond those named may be there.
QString objectStrays(const QJsonValue &value, const QJsonObject &members, const QStringList &alsoAllowed) {
    if (!value.isObject())
        return QStringLiteral("not an object: %1").arg(value.toVariant().toString());
    const QJsonObject object = value.toObject();
    QStringList named = alsoAllowed;
    for (auto it = members.begin(); it != members.end(); ++it) {
        const bool optional = it.key().endsWith(u'?');
        const QString key = optional ? it.key().chopped(1) : it.key();
        named << key;
        // Stays empty for a member that the schema gives as an object, which objectStrays takes
        // below. If it is neither text nor object, valueStrays finds no choice in the empty type
        // and reports a stray.
        const QString type = it.value().isString() ? it.value().toString() : QString();
        // A member that is present with null counts as there, even when optional, so its type has
        // to take null.
        if (!object.contains(key)) {
            if (!optional)
                return QStringLiteral("'%1' is missing").arg(key);
            continue;
        }
        const QString stray = it.value().isObject() ? objectStrays(object.value(key), it.value().toObject())
                                                    : SchemaConformance::valueStrays(object.value(key), type);
        if (!stray.isEmpty())
            return QStringLiteral("'%1': %2").arg(key, stray);
    }
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!named.contains(it.key()))
            return QStringLiteral("'%1' is not in the schema").arg(it.key());
    return {};
}

} // namespace

QString SchemaConformance::valueStrays(const QJsonValue &value, const QString &type) {
    const QStringList choices = topLevel(type, u'|');
    QString stray;
    for (const QString &choice : choices) {
        stray = oneTypeStrays(value, choice);
        if (stray.isEmpty())
            return {};
    }
    // With several choices the last one's complaint is kept and the whole union added: 5 against
    // "string | null" gives "[5] is not null (none of string | null)".
    return choices.size() == 1 ? stray : QStringLiteral("%1 (none of %2)").arg(stray, type);
}

QString SchemaConformance::eventStrays(const QJsonObject &event) {
    const AutomationSchema &schema = AutomationSchema::shared();
    const QString type = event.value(QStringLiteral("type")).toString();
    const QJsonValue members = schema.events().value(type);
    if (!members.isObject())
        return QStringLiteral("the event type '%1' is not in the schema").arg(type);
    // The event's own members and those of the base are checked as one set; on a shared name the
    // base's type wins.
    QJsonObject withBase = members.toObject();
    for (auto it = schema.eventBase().begin(); it != schema.eventBase().end(); ++it)
        withBase.insert(it.key(), it.value());
    // "type" is let through without a type of its own, as the lookup above has already matched it.
    const QString stray = objectStrays(event, withBase, {QStringLiteral("type")});
    return stray.isEmpty() ? stray : QStringLiteral("event %1: %2").arg(type, stray);
}

QString SchemaConformance::answerStrays(const QByteArray &method, const QByteArray &target, int status,
                                        const QByteArray &body) {
    // Only the path is matched: "/events?after=0" becomes "/events".
    const QString path = QUrl(QString::fromLatin1(target)).path();
    for (const AutomationSchema::Route &route : AutomationSchema::shared().routes()) {
        QString parameter;
        if (route.method != QLatin1String(method) || !route.matchesPath(path, &parameter))
            continue;
        const QString answers = route.answers.isString() ? route.answers.toString() : QString();
        // A picture's bytes are no JSON, so a successful image answer is accepted without looking
        // at the body. An error from the same route goes on and must be an ErrorAnswer.
        if (status < 400 && answers == u"image/png")
            return {};
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return QStringLiteral("%1 %2 answered no JSON object")
                .arg(route.written(), QString::number(status));
        // From 400 up the route's own answer type no longer counts; each route's errors share one
        // shape.
        const QString stray = status >= 400 ? valueStrays(document.object(), QStringLiteral("ErrorAnswer"))
                              : route.answers.isObject()
                                  ? objectStrays(document.object(), route.answers.toObject())
                                  : valueStrays(document.object(), answers);
        return stray.isEmpty()
                   ? stray
                   : QStringLiteral("%1 answered %2: %3").arg(route.written()).arg(status).arg(stray);
    }
    return {};
}
