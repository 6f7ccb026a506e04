#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

// One argument of a command read as a kind: the value, or the text that tells the page why not.
template <typename T> class Argument {
public:
    static Argument of(T value) { return Argument(std::move(value), QString()); }
    static Argument refused(QString error) { return Argument(std::nullopt, std::move(error)); }

    explicit operator bool() const { return value_.has_value(); }
    const T &operator*() const { return *value_; }
    const T *operator->() const { return &*value_; }
    T valueOr(T fallback) const { return value_.value_or(std::move(fallback)); }
    const std::optional<T> &optional() const { return value_; }
    // Empty when the argument was read.
    const QString &error() const { return error_; }

private:
    Argument(std::optional<T> value, QString error) : value_(std::move(value)), error_(std::move(error)) {}

    std::optional<T> value_;
    QString error_;
};

// The first of the refusals of several arguments; empty when every one was read.
inline QString firstRefusal(std::initializer_list<QString> errors) {
    for (const QString &error : errors)
        if (!error.isEmpty())
            return error;
    return QString();
}
