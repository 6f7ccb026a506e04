#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Property-list files, read and written with their kinds kept:
//   string  <-> QString          integer <-> qint64 (whole numbers)    real <-> double
//   true/false <-> bool          array   <-> QVariantList              dict <-> QVariantMap
//   date    <-> QDateTime (UTC)  data    <-> QByteArray
// A whole double that fits 64 bits is written as an integer, every other number as a real. A null
// anywhere in a value has no property-list form: such a value is refused and nothing is written.
class PropertyList {
public:
    // Reads an XML (or binary) property list; nothing when the file is missing or does not parse.
    static std::optional<QVariant> readFile(const QString &path);
    static std::optional<QVariant> read(const QByteArray &content);

    // The XML form of the value; nothing, with the reason in error, when the value cannot be held.
    static std::optional<QByteArray> toXml(const QVariant &value, QString *error = nullptr);

    // The value as it reads back from a file (a whole 2.0 becomes the integer 2, JSON values become
    // plain ones); nothing, with the reason in error, when the value cannot be held.
    static std::optional<QVariant> normalized(const QVariant &value, QString *error = nullptr);

    // Replaces the file atomically: on any failure the former content stays and error says why.
    static bool writeFile(const QString &path, const QVariant &value, QString *error = nullptr);
    // Puts the bytes in the file's place atomically, with the same guarantee.
    static bool replaceFile(const QString &path, const QByteArray &content, QString *error = nullptr);

    // Property-list dates count seconds from this moment: the start of 2001, UTC.
    static const QDateTime &referenceDate();
};
