#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Whether what the endpoint answers and records is what its schema says: every member of the right
// type, none missing, none the schema does not name. Each call gives what strays, or nothing.
namespace SchemaConformance {

// The answer of a request line's route (METHOD PATH, a query allowed); routes the schema does not
// name (the DevTools relay's) are not judged.
QString answerStrays(const QByteArray &method, const QByteArray &target, int status, const QByteArray &body);
QString eventStrays(const QJsonObject &event);
// A value against a type as the schema writes it, such as "ScreenElement[]" or "number | null".
QString valueStrays(const QJsonValue &value, const QString &type);

} // namespace SchemaConformance
