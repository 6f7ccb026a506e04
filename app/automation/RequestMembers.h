#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The members of a request's JSON object, read with their types checked: the first member of the
// wrong type, or one the route does not take, is the request's error.
class RequestMembers {
public:
    RequestMembers(const QJsonObject &object, const QStringList &known);

    bool has(const QString &name) const { return object_.contains(name); }
    std::optional<QString> text(const QString &name);
    std::optional<double> number(const QString &name);
    std::optional<bool> flag(const QString &name);
    std::optional<QJsonObject> object(const QString &name);
    QJsonValue value(const QString &name) const { return object_.value(name); }

    // Empty while every member read so far is sound.
    QString error() const { return error_; }

private:
    void wrongType(const QString &name, const char *expected);

    QJsonObject object_;
    QString error_;
};
