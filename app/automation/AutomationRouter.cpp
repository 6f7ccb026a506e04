/*
 * Takes a request from its method and path to a handler, using the schema's routes as the table
 * and handlers_ for what has been registered. Path, body, query and the number of held requests
 * are checked in that order, and the first failure is answered without running the handler. Routes
 * are added before requests come in.
 */
#include "app/automation/AutomationRouter.h"

#include "app/automation/AutomationSchema.h"
#include "app/automation/HeldRequests.h"
#include "app/automation/RequestCheck.h"

#include <QJsonDocument>

namespace {

// An empty or blank body counts as an empty object, so a route without members can be called with
// no body. An array such as [1] parses well but is refused as not an object.
std::optional<QJsonObject> bodyObject(const QByteArray &body, QString *error) {
    if (body.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("The body must be a JSON object (%1).")
                     .arg(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                       : QStringLiteral("not an object"));
        return std::nullopt;
    }
    return document.object();
}

} // namespace

AutomationRouter::AutomationRouter(const HeldRequests *held, std::function<QSizeF()> screenSize)
    : held_(held), screenSize_(std::move(screenSize)) {}

void AutomationRouter::add(const QString &method, const QString &path, Handler handler) {
    const QList<AutomationSchema::Route> &routes = AutomationSchema::shared().routes();
    const bool known = std::any_of(routes.begin(), routes.end(), [&](const AutomationSchema::Route &route) {
        return route.method == method && route.path == path;
    });
    Q_ASSERT_X(known, "AutomationRouter::add", "every route is in the schema");
    // In a build without assertions, a route missing from the schema is left out, since run could
    // not find it there anyway.
    if (known)
        handlers_.insert(method + QLatin1Char(' ') + path, std::move(handler));
}

QString AutomationRouter::routeList() const {
    QStringList known;
    for (const AutomationSchema::Route &route : AutomationSchema::shared().routes())
        if (handlers_.contains(route.written()))
            known << route.written();
    return known.join(QStringLiteral(", "));
}

void AutomationRouter::run(const QString &method, const QString &path, const QUrlQuery &query,
                           const QByteArray &body, const AutomationAnswer &answer) const {
    const AutomationSchema::Route *route = nullptr;
    QString parameter;
    bool pathKnown = false;
    for (const AutomationSchema::Route &candidate : AutomationSchema::shared().routes()) {
        // A schema route without a handler is treated as unknown, so it neither runs nor appears
        // in the list given with the error.
        if (!handlers_.contains(candidate.written()) || !candidate.matchesPath(path, &parameter))
            continue;
        // Remembered apart from the match, so that a known path with the wrong method gives 405
        // and an unknown path 404.
        pathKnown = true;
        if (candidate.method == method) {
            route = &candidate;
            break;
        }
    }
    if (!route) {
        answer(AutomationReply::error(
            pathKnown ? 405 : 404,
            QStringLiteral("There is no route %1 %2; the routes are %3.").arg(method, path, routeList())));
        return;
    }
    QString error;
    const RequestCheck check(screenSize_ ? screenSize_() : QSizeF());
    std::optional<QJsonObject> members = bodyObject(body, &error);
    if (members)
        members = check.members(route->members, route->rules, *members, &error);
    std::optional<QJsonObject> items = members ? check.query(*route, query, &error) : std::nullopt;
    // Also empty when the body was refused, as the query is then not read; one test therefore
    // answers either error.
    if (!items) {
        answer(AutomationReply::error(400, error));
        return;
    }
    // Query items join the body's members and replace one of the same name, so handlers read both
    // in one place.
    for (auto it = items->begin(); it != items->end(); ++it)
        members->insert(it.key(), it.value());
    // Refused before it starts, so that nothing it would do happens without being answered.
    if (route->held && held_ && held_->size() >= maxHeld) {
        answer(AutomationReply::error(
            503, QStringLiteral("%1 requests are held already; try again when one has been answered.")
                     .arg(maxHeld)));
        return;
    }
    handlers_.value(route->written())(RequestMembers(*members, parameter), answer);
}
