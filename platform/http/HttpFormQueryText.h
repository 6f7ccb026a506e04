#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Parameters as form query text: keys sorted by character code, nested names with brackets,
// array elements under "name[]", a null value as the bare name, booleans 1 and 0.
class HttpFormQueryText {
public:
    // Nothing for a top-level array, which has no name to put before "[]".
    static std::optional<QByteArray> build(const QVariant &parameters);
    // Percent-escapes everything but letters, digits and - . _ ~ / ? (a space is %20).
    static QByteArray escape(const QString &text);
};
