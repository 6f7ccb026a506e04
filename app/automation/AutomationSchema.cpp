/*
 * Reads the wire contract from a JSON document built into the program and turns it into routes,
 * roles, types and events for other code to query. The first call of shared() parses the document,
 * and every later call gets the same object. While the constructor builds the routes, resolved()
 * replaces references in their members and query items, so readers of those lists meet whole
 * definitions.
 */
#include "app/automation/AutomationSchema.h"

#include <QFile>
#include <QJsonDocument>

namespace {

const QString parameterSegment = QStringLiteral("/ID");

// The file is opened outside the assertion because a release build drops the assertion's
// condition, and the open with it.
QJsonObject readDocument() {
    QFile file(QStringLiteral(":/lumo/app/automation/schema/automation.json"));
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT_X(opened, "AutomationSchema", "the schema is built into the program");
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

bool AutomationSchema::Route::matchesPath(const QString &requested, QString *parameter) const {
    if (!path.endsWith(parameterSegment))
        return requested == path;
    // Only two of the three characters of "/ID" are cut, so the slash stays in the prefix. For a
    // path "/things/ID" the prefix is "/things/": "/things/a/b" matches with the parameter "a/b",
    // while "/things" does not match.
    const QString prefix = path.chopped(parameterSegment.size() - 1);
    if (!requested.startsWith(prefix))
        return false;
    *parameter = requested.mid(prefix.size());
    return true;
}

const AutomationSchema &AutomationSchema::shared() {
    static const AutomationSchema schema(readDocument());
    return schema;
}

AutomationSchema::AutomationSchema(const QJsonObject &document)
    : shared_(document.value(QStringLiteral("members")).toObject()),
      types_(document.value(QStringLiteral("types")).toObject()),
      events_(document.value(QStringLiteral("events")).toObject()),
      eventBase_(document.value(QStringLiteral("eventBase")).toObject()) {
    // The shared members and the types are already set by the initializer list, which resolved()
    // below relies on.
    for (const QJsonValue role : document.value(QStringLiteral("roles")).toArray())
        roles_ << role.toString();
    for (const QJsonValue value : document.value(QStringLiteral("routes")).toArray()) {
        const QJsonObject route = value.toObject();
        routes_.append(
            {route.value(QStringLiteral("method")).toString(), route.value(QStringLiteral("path")).toString(),
             route.value(QStringLiteral("held")).toBool(),
             resolved(route.value(QStringLiteral("members")).toArray()),
             route.value(QStringLiteral("rules")).toArray(),
             resolved(route.value(QStringLiteral("query")).toArray()),
             route.value(QStringLiteral("queryMessage")).toString(), route.value(QStringLiteral("answers"))});
    }
}

// A member written {"name", "use"} takes the shared member of that name, nested members resolved too.
QJsonArray AutomationSchema::resolved(const QJsonArray &members) const {
    QJsonArray result;
    for (const QJsonValue value : members) {
        QJsonObject member = value.toObject();
        const QString use = member.value(QStringLiteral("use")).toString();
        if (!use.isEmpty()) {
            // The shared definition replaces the entry whole and only the name is carried over, so
            // anything else written beside "use" is dropped.
            QJsonObject shared = shared_.value(use).toObject();
            shared.insert(QStringLiteral("name"), member.value(QStringLiteral("name")));
            member = shared;
        }
        // An enum may name a type of the schema that is a union of texts.
        const QJsonValue named = types_.value(member.value(QStringLiteral("enum")).toString());
        if (named.isString()) {
            // A type written 'left' | 'right' becomes the array ["left", "right"]: split at the
            // bar, then rid of spaces and quotes.
            QJsonArray texts;
            for (const QString &text : named.toString().split(u'|'))
                texts.append(text.trimmed().remove(u'\''));
            member.insert(QStringLiteral("enum"), texts);
        }
        // This comes after the replacement so that members nested in a shared definition are
        // resolved as well.
        if (member.contains(QStringLiteral("members")))
            member.insert(QStringLiteral("members"),
                          resolved(member.value(QStringLiteral("members")).toArray()));
        result.append(member);
    }
    return result;
}
