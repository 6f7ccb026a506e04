/*
 * Turns the loosely typed arguments of a page's call into typed values, or into a refusal that
 * names the action and the argument. Each reader fetches the argument by index, checks the type it
 * holds and only then reads it; texts, maps and lists share one exact type check, while the number
 * and boolean readers accept several types. An argument left out comes back as an invalid variant,
 * so it is refused in the same way as one of the wrong type.
 */
#include "core/PluginCommand.h"

#include <cmath>
#include <limits>

namespace {

bool isOfType(const QVariant &value, QMetaType::Type type) {
    return value.metaType().id() == type;
}

bool isNumber(const QVariant &value) {
    return isOfType(value, QMetaType::LongLong) || isOfType(value, QMetaType::Double);
}

// The range checks must come before the cast, because converting a double outside the range of
// qint64 is undefined in C++. So 2.9 gives 2, -2.9 gives -2, 1e300 gives the largest qint64 and
// NaN gives 0.
qint64 truncated(double number) {
    if (std::isnan(number))
        return 0;
    // 2^63, the double nearest the largest whole number, is itself beyond it: converting it would not
    // give the largest number.
    constexpr double beyond = 9223372036854775808.0;
    if (number >= beyond)
        return std::numeric_limits<qint64>::max();
    if (number <= -beyond)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(number));
}

// The argument when its value is of type T.
template <typename T>
Argument<T> ofType(const PluginCommand &command, qsizetype index, const QString &kind, const QString &name) {
    const QVariant value = command.argument(index);
    // The types are compared, not converted: QVariant could turn the number 5 into the text "5",
    // but here it is refused.
    if (value.metaType() != QMetaType::fromType<T>())
        return Argument<T>::refused(command.mustBe(index, kind, name));
    return Argument<T>::of(value.value<T>());
}

} // namespace

bool PluginCommand::isAbsent(qsizetype index) const {
    return !hasArgument(index) || argument(index).isNull();
}

QString PluginCommand::mustBe(qsizetype index, const QString &kind, const QString &name) const {
    const QString which = name.isEmpty() ? QStringLiteral("argument %1").arg(index)
                                         : QStringLiteral("%1 (argument %2)").arg(name).arg(index);
    // For action "turn", index 0, name "angle" and kind "a number" this gives "turn: angle
    // (argument 0) must be a number".
    return QStringLiteral("%1: %2 must be %3").arg(action, which, kind);
}

Argument<QString> PluginCommand::text(qsizetype index, const QString &name) const {
    return ofType<QString>(*this, index, QStringLiteral("a text"), name);
}

Argument<double> PluginCommand::number(qsizetype index, const QString &name) const {
    const QVariant value = argument(index);
    if (!isNumber(value))
        return Argument<double>::refused(mustBe(index, QStringLiteral("a number"), name));
    return Argument<double>::of(value.toDouble());
}

Argument<qint64> PluginCommand::wholeNumber(qsizetype index, const QString &name) const {
    const QVariant value = argument(index);
    // Read without passing through double, which cannot hold every whole number beyond 2^53
    // exactly.
    if (isOfType(value, QMetaType::LongLong))
        return Argument<qint64>::of(value.toLongLong());
    if (isOfType(value, QMetaType::Double))
        return Argument<qint64>::of(truncated(value.toDouble()));
    return Argument<qint64>::refused(mustBe(index, QStringLiteral("a number"), name));
}

Argument<bool> PluginCommand::boolean(qsizetype index, const QString &name) const {
    const QVariant value = argument(index);
    if (isOfType(value, QMetaType::Bool))
        return Argument<bool>::of(value.toBool());
    if (isNumber(value))
        return Argument<bool>::of(value.toDouble() != 0);
    return Argument<bool>::refused(mustBe(index, QStringLiteral("a boolean"), name));
}

Argument<QVariantMap> PluginCommand::map(qsizetype index, const QString &name) const {
    return ofType<QVariantMap>(*this, index, QStringLiteral("an object"), name);
}

Argument<QVariantList> PluginCommand::list(qsizetype index, const QString &name) const {
    return ofType<QVariantList>(*this, index, QStringLiteral("an array"), name);
}
