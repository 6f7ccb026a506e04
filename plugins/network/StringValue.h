#pragma once

#include <QString>
#include <QVariantMap>

// The dictionary helper of the framework's public utilities: any value of a map read as text.
class StringValue {
public:
    // A text unchanged; a number as its decimal text; an array or an object as its JSON text;
    // anything else, and a missing value, as "".
    static QString stringValueForKey(const QVariantMap &map, const QString &key);
};
