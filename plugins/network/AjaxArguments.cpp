#include "plugins/network/AjaxArguments.h"

#include <cmath>
#include <limits>

namespace {

constexpr qsizetype argumentCount = 7;

bool isText(const QVariant &value) {
    return value.metaType().id() == QMetaType::QString;
}

bool isNumber(const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

qint64 truncated(double number) {
    if (std::isnan(number))
        return 0;
    constexpr double limit = double(std::numeric_limits<qint64>::max());
    return qint64(std::clamp(std::trunc(number), -limit, limit));
}

qint64 leadingInteger(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const bool negative = i < text.size() && text.at(i) == u'-';
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    qint64 value = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 0x80; ++i)
        value =
            value < limit ? value * 10 + (text.at(i).unicode() - '0') : std::numeric_limits<qint64>::max();
    return negative ? -value : value;
}

std::optional<QVariantMap> headersArgument(const QVariant &value, QString *problem) {
    if (value.isNull())
        return QVariantMap();
    if (value.metaType().id() != QMetaType::QVariantMap) {
        *problem = QStringLiteral("ajax: headers (argument 5) must be an object");
        return std::nullopt;
    }
    const QVariantMap headers = value.toMap();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (!isText(it.value())) {
            *problem = QStringLiteral("ajax: the value of header '%1' must be a text").arg(it.key());
            return std::nullopt;
        }
    return headers;
}

} // namespace

std::optional<qint64> AjaxArguments::readTimeout(const QVariant &value) {
    if (isNumber(value))
        return truncated(value.toDouble());
    if (isText(value))
        return leadingInteger(value.toString());
    return std::nullopt;
}

std::optional<AjaxArguments> AjaxArguments::read(const PluginCommand &command, QString *problem) {
    if (command.arguments.size() < argumentCount) {
        *problem =
            QStringLiteral("ajax: expected 7 arguments (url, parameters, method, unused, content type, "
                           "headers, timeout), got %1")
                .arg(command.arguments.size());
        return std::nullopt;
    }
    AjaxArguments arguments;
    const auto url = command.textArgument(0);
    const auto method = command.textArgument(2);
    const auto contentType = command.textArgument(4);
    const auto timeout = readTimeout(command.argument(6));
    if (!url || !method || !contentType || !timeout) {
        *problem = !url      ? QStringLiteral("ajax: url (argument 0) must be a text")
                   : !method ? QStringLiteral("ajax: method (argument 2) must be a text")
                   : !contentType
                       ? QStringLiteral("ajax: content type (argument 4) must be a text")
                       : QStringLiteral("ajax: timeout (argument 6) must be a number or a numeric text");
        return std::nullopt;
    }
    const auto headers = headersArgument(command.argument(5), problem);
    if (!headers)
        return std::nullopt;
    arguments.url = *url;
    arguments.parameters = command.argument(1);
    arguments.method = *method;
    arguments.contentType = *contentType;
    arguments.headers = *headers;
    arguments.timeoutMilliseconds = *timeout;
    return arguments;
}
