#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Compact JSON text as every structured answer of the system uses it: no blanks between tokens,
// slashes and non-ASCII characters written as they are.
class JsonText {
public:
    // Any value (map, list, text, number, boolean, null); nothing when it cannot be written as JSON.
    static std::optional<QString> write(const QVariant &value);
    // A text as a JSON string.
    static QString quote(const QString &text);
    // Any JSON text, including a bare scalar at the top; nothing when it is not JSON.
    static std::optional<QVariant> read(const QString &text);
    static std::optional<QVariant> read(const QByteArray &utf8);

private:
    static void appendQuoted(QString &out, QStringView text);
    static bool append(QString &out, const QVariant &value);
    static bool appendMap(QString &out, const QVariantMap &map);
    static bool appendList(QString &out, const QVariantList &list);
};
