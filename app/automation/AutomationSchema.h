#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The endpoint's wire contract, read from app/automation/schema/automation.json: every route with
// its members, their types and limits, whether it may be held, and what it answers; every journal
// event; every role. The same file makes the client's typings and the endpoint's documentation.
class AutomationSchema {
public:
    struct Route {
        QString method;
        QString path;
        bool held = false;
        // Members and query items in the order the schema gives them, references resolved.
        QJsonArray members;
        QJsonArray rules;
        QJsonArray query;
        QString queryMessage;
        QJsonValue answers;

        QString written() const { return method + QLatin1Char(' ') + path; }
        // A segment written ID takes the rest of the path: the route's parameter.
        bool matchesPath(const QString &requested, QString *parameter) const;
    };

    static const AutomationSchema &shared();

    const QList<Route> &routes() const { return routes_; }
    const QStringList &roles() const { return roles_; }
    const QJsonObject &types() const { return types_; }
    const QJsonObject &events() const { return events_; }
    const QJsonObject &eventBase() const { return eventBase_; }

private:
    explicit AutomationSchema(const QJsonObject &document);
    QJsonArray resolved(const QJsonArray &members) const;

    QJsonObject shared_;
    QList<Route> routes_;
    QStringList roles_;
    QJsonObject types_;
    QJsonObject events_;
    QJsonObject eventBase_;
};
