/*
 * Turns one screen element into a JSON object: a fixed set of keys, plus two that appear only when
 * they apply.
 */
#include "app/screens/ScreenElement.h"

#include <QJsonArray>

QJsonObject ScreenElement::toJson() const {
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("role"), roleName(role)},
        {QStringLiteral("name"), name},
        {QStringLiteral("text"), text},
        {QStringLiteral("rect"), QJsonObject{{QStringLiteral("x"), rect.x()},
                                             {QStringLiteral("y"), rect.y()},
                                             {QStringLiteral("width"), rect.width()},
                                             {QStringLiteral("height"), rect.height()}}},
        {QStringLiteral("enabled"), enabled},
    };
    // Tests the flag, not the text, so an empty field still gets an empty value.
    if (hasValue)
        object.insert(QStringLiteral("value"), value);
    // A wheel without rows gets an empty array.
    if (role == ElementRole::Wheel)
        object.insert(QStringLiteral("rows"), QJsonArray::fromStringList(rows));
    return object;
}
