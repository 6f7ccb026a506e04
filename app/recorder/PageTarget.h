#pragma once

#include <QJsonObject>
#include <QString>

// What the recorder's page script tells of an element of a page: the attributes and texts a
// locator can use, whether the name and the text are unique in the document, and a short CSS path.
struct PageTarget {
    QString testId;
    QString id;
    QString name;
    bool nameUnique = false;
    QString text;
    bool textUnique = false;
    QString cssPath;

    static PageTarget fromJson(const QJsonObject &object);
};
