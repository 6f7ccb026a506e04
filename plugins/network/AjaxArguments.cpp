/*
 * Turns the positional arguments of a plugin command into a typed AjaxArguments or one readable
 * refusal. read() checks the count, converts the arguments through the command's accessors and the
 * two helpers here, and builds the struct only when no conversion reported an error. The
 * parameters at index 1 pass through unchecked, and index 3 is never looked at.
 */
#include "plugins/network/AjaxArguments.h"

#include <limits>

namespace {

constexpr qsizetype argumentCount = 7;

// Read as a decimal integer from its start (spaces and a sign allowed); 0 when it starts with no digit.
qint64 leadingInteger(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const bool negative = i < text.size() && text.at(i) == u'-';
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    qint64 value = 0;
    // Keeps the sum below from overflowing: while value is under max / 10, value * 10 + 9 still
    // fits. From there on, a further digit pins the result to the maximum, which can also be
    // negated.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10;
    // isDigit() accepts digits of other scripts too, for which subtracting '0' gives no digit
    // value; the 0x80 bound ends the number there. "1500ms" gives 1500.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 0x80; ++i)
        value =
            value < limit ? value * 10 + (text.at(i).unicode() - '0') : std::numeric_limits<qint64>::max();
    return negative ? -value : value;
}

// A number truncated, or a text read by its leading integer.
Argument<qint64> timeoutArgument(const PluginCommand &command) {
    const qsizetype index = 6;
    if (const Argument<qint64> number = command.wholeNumber(index))
        return number;
    if (const Argument<QString> text = command.text(index))
        return Argument<qint64>::of(leadingInteger(*text));
    return Argument<qint64>::refused(
        command.mustBe(index, QStringLiteral("a number or a numeric text"), QStringLiteral("timeout")));
}

Argument<QVariantMap> headersArgument(const PluginCommand &command) {
    const qsizetype index = 5;
    // A null means no extra headers; any other value has to be a map.
    if (command.argument(index).isNull())
        return Argument<QVariantMap>::of({});
    const Argument<QVariantMap> headers = command.map(index, QStringLiteral("headers"));
    if (!headers)
        return headers;
    // One value that is not a text refuses the whole call, and the message names the first such
    // key in map order.
    for (auto it = headers->begin(); it != headers->end(); ++it)
        if (it.value().metaType().id() != QMetaType::QString)
            return Argument<QVariantMap>::refused(
                QStringLiteral("ajax: the value of header '%1' must be a text").arg(it.key()));
    return headers;
}

} // namespace

std::optional<AjaxArguments> AjaxArguments::read(const PluginCommand &command, QString *problem) {
    // Extra arguments are tolerated; only a shorter list is refused. problem must not be null,
    // since it is written on success as well.
    if (command.arguments.size() < argumentCount) {
        *problem =
            QStringLiteral("ajax: expected 7 arguments (url, parameters, method, unused, content type, "
                           "headers, timeout), got %1")
                .arg(command.arguments.size());
        return std::nullopt;
    }
    const Argument<QString> url = command.text(0, QStringLiteral("url"));
    const Argument<QString> method = command.text(2, QStringLiteral("method"));
    const Argument<QString> contentType = command.text(4, QStringLiteral("content type"));
    const Argument<QVariantMap> headers = headersArgument(command);
    const Argument<qint64> timeout = timeoutArgument(command);
    *problem =
        firstRefusal({url.error(), method.error(), contentType.error(), timeout.error(), headers.error()});
    if (!problem->isEmpty())
        return std::nullopt;
    // The values are dereferenced only here, after the combined error proved empty.
    return AjaxArguments{*url, command.argument(1), *method, *contentType, *headers, *timeout};
}
