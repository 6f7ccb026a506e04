/*
 * Copies the page script's description into a PageTarget; a missing test id, id, name or text
 * becomes an empty string and a missing flag false, which makes PageLocator::choose move on to its
 * next candidate.
 */
#include "app/recorder/PageTarget.h"

PageTarget PageTarget::fromJson(const QJsonObject &object) {
    PageTarget target;
    target.testId = object.value(QStringLiteral("testId")).toString();
    target.id = object.value(QStringLiteral("id")).toString();
    target.name = object.value(QStringLiteral("name")).toString();
    target.nameUnique = object.value(QStringLiteral("nameUnique")).toBool();
    target.text = object.value(QStringLiteral("text")).toString();
    target.textUnique = object.value(QStringLiteral("textUnique")).toBool();
    target.cssPath = object.value(QStringLiteral("cssPath")).toString();
    return target;
}
