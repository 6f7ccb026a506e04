#pragma once

#include <QJsonObject>
#include <QRectF>
#include <QString>

// What lies under a point of the screen, named as the recorder names it: a native element's
// locator, or in a page the selector a click there records and the selector of the element itself
// (what a check reads); its text as now, and where it is on the screen.
struct FoundLocator {
    bool inPage = false;
    QJsonObject locator;
    QString selector;
    QString checkSelector;
    QString text;
    QRectF rect;

    // The locator as the recorder writes it into a test.
    QString written() const;
    QJsonObject toJson() const;
};
