/*
 * Gives one found element in two forms: the JavaScript literal that goes into a test, and a JSON
 * object in which inPage decides the locator members it carries.
 */
#include "app/recorder/FoundLocator.h"

#include "app/recorder/TestWriter.h"

QString FoundLocator::written() const {
    return inPage ? TestWriter::literal(selector) : TestWriter::literal(locator);
}

QJsonObject FoundLocator::toJson() const {
    QJsonObject object{{QStringLiteral("kind"), inPage ? QStringLiteral("page") : QStringLiteral("native")},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("written"), written()},
                       {QStringLiteral("rect"), QJsonObject{{QStringLiteral("x"), rect.x()},
                                                            {QStringLiteral("y"), rect.y()},
                                                            {QStringLiteral("width"), rect.width()},
                                                            {QStringLiteral("height"), rect.height()}}}};
    // A reader goes by kind: "page" comes with selector and checkSelector, "native" with locator,
    // and the other kind's members are absent, not empty.
    if (inPage) {
        object.insert(QStringLiteral("selector"), selector);
        object.insert(QStringLiteral("checkSelector"), checkSelector);
    } else {
        object.insert(QStringLiteral("locator"), locator);
    }
    return object;
}
