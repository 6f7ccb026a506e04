/*
 * Turns two kinds of DevTools event parameters into one message form with level, text, line and
 * source. Console calls have each argument turned to text and joined by spaces; exceptions are
 * always errors. Fields that are missing read as empty text or zero, so an incomplete event still
 * gives a message.
 */
#include "core/ChromiumConsole.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace {

// QtWebEngine's console levels, which the container reads.
enum ConsoleLevel { InfoLevel = 0, WarningLevel = 1, ErrorLevel = 2 };

// A console argument as the console prints it.
QString argumentText(const QJsonObject &remote) {
    // The order of the tests matters: plain values are taken first, and the description serves
    // what came without one, such as objects and functions.
    const QJsonValue value = remote.value(QStringLiteral("value"));
    if (value.isString())
        return value.toString();
    // Numbers that JSON cannot hold, such as NaN, Infinity and -0, arrive as text in this field.
    if (remote.contains(QStringLiteral("unserializableValue")))
        return remote.value(QStringLiteral("unserializableValue")).toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (remote.value(QStringLiteral("type")).toString() == QLatin1String("undefined"))
        return QStringLiteral("undefined");
    if (remote.contains(QStringLiteral("description")))
        return remote.value(QStringLiteral("description")).toString();
    return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
}

// Types not named here, such as log, info and debug, count as information.
int consoleLevel(const QString &type) {
    if (type == QLatin1String("warning"))
        return WarningLevel;
    if (type == QLatin1String("error") || type == QLatin1String("assert"))
        return ErrorLevel;
    return InfoLevel;
}

} // namespace

ChromiumConsole::Message ChromiumConsole::fromConsoleCall(const QJsonObject &params) {
    QStringList parts;
    for (const QJsonValue &argument : params.value(QStringLiteral("args")).toArray())
        parts << argumentText(argument.toObject());
    const QJsonObject frame = params.value(QStringLiteral("stackTrace"))
                                  .toObject()
                                  .value(QStringLiteral("callFrames"))
                                  .toArray()
                                  .at(0)
                                  .toObject();
    // The protocol counts lines from 0 and the message from 1, so 41 becomes 42.
    return {consoleLevel(params.value(QStringLiteral("type")).toString()), parts.join(QLatin1Char(' ')),
            frame.value(QStringLiteral("lineNumber")).toInt() + 1,
            frame.value(QStringLiteral("url")).toString()};
}

// "Uncaught Error: text", as the other engine words it.
ChromiumConsole::Message ChromiumConsole::fromException(const QJsonObject &details) {
    QString message = details.value(QStringLiteral("text")).toString();
    const QString description =
        details.value(QStringLiteral("exception")).toObject().value(QStringLiteral("description")).toString();
    // The description of an Error holds its whole stack. Only the first line is kept: "Uncaught"
    // and "Error: boom" followed by frames give "Uncaught Error: boom". Without a description the
    // text stands alone.
    if (!description.isEmpty())
        message += QLatin1Char(' ') + description.section(QLatin1Char('\n'), 0, 0);
    return {ErrorLevel, message, details.value(QStringLiteral("lineNumber")).toInt() + 1,
            details.value(QStringLiteral("url")).toString()};
}
