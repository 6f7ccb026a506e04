#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The members of a request once the schema has passed them (defaults in, limits kept), and the
// path's parameter (the ID of /route/ID) when the route has one.
class RequestMembers {
public:
    explicit RequestMembers(const QJsonObject &object = {}, const QString &parameter = {})
        : object_(object), parameter_(parameter) {}

    // There and not null.
    bool has(const QString &name) const;
    std::optional<QString> text(const QString &name) const;
    std::optional<double> number(const QString &name) const;
    // False when missing.
    bool flag(const QString &name) const { return object_.value(name).toBool(); }
    std::optional<QJsonObject> object(const QString &name) const;
    QJsonValue value(const QString &name) const { return object_.value(name); }
    const QString &parameter() const { return parameter_; }

private:
    QJsonObject object_;
    QString parameter_;
};
