/*
 * Builds replies with a compact JSON body; error() wraps its sentence in an object and passes it
 * to json().
 */
#include "app/automation/AutomationReply.h"

#include <QJsonDocument>

AutomationReply AutomationReply::json(const QJsonObject &object, int status) {
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

AutomationReply AutomationReply::error(int status, const QString &sentence) {
    return json({{QStringLiteral("error"), sentence}}, status);
}
