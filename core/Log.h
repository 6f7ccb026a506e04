#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <initializer_list>

// The system log: every line to standard error, and to a file when one is set.
class Log {
public:
    using Tap = std::function<void(const QString &line)>;

    static void write(const QString &line);
    // Fills a format text of the system: %@ a text (an absent value prints (null)), %d and %ld an
    // integer, %f a number with six decimals, %% a percent sign.
    static QString format(const QString &pattern, const QVariantList &values);
    static QString format(const QString &pattern, std::initializer_list<QVariant> values) {
        return format(pattern, QVariantList(values));
    }
    static void print(const QString &pattern, std::initializer_list<QVariant> values) {
        write(format(pattern, values));
    }

    static bool setFile(const QString &path);
    // Whether lines go to standard error (on unless a tool that floods the log turns it off).
    static void setStandardError(bool enabled);
    // Lets tests and tools see every line as it is written; an empty tap removes it.
    static void setTap(Tap tap);
};
