#pragma once

#include <QVariant>

// Stored values as pages receive them. Property lists written by other programs may hold dates and
// raw data, which JSON cannot carry: dates reach the page as ISO 8601 texts in UTC, data as Base64.
class StoredValue {
public:
    static QVariant forPage(const QVariant &value);

private:
    static bool holdsDateOrData(const QVariant &value);
};
