#pragma once

#include "app/automation/AutomationSchema.h"

#include <QJsonObject>
#include <QSizeF>
#include <QUrlQuery>

#include <optional>

// Checks a request against its route in the schema: unknown members, then each member's type, then
// the route's rules on which members go together, then each member's limits. What passes comes back
// with defaults filled in and clamped members clamped; what fails gets the schema's sentence.
class RequestCheck {
public:
    // The screen's size in points, for members that must lie on it.
    explicit RequestCheck(const QSizeF &screen) : screen_(screen) {}

    std::optional<QJsonObject> members(const QJsonArray &spec, const QJsonArray &rules, QJsonObject given,
                                       QString *error) const;
    // Query items are whole numbers; they join the members.
    std::optional<QJsonObject> query(const AutomationSchema::Route &route, const QUrlQuery &query,
                                     QString *error) const;

private:
    bool typesHold(const QJsonArray &spec, QJsonObject &given, const QString &prefix, QString *error) const;
    bool rulesHold(const QJsonArray &rules, const QJsonObject &given, QString *error) const;
    bool limitsHold(const QJsonObject &member, QJsonObject &given, QString *error) const;
    bool isOnScreen(const QJsonValue &value, const QString &axis) const;
    QString sentence(const QJsonObject &member, const QString &reason = {}) const;

    QSizeF screen_;
};
