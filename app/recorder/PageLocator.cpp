/*
 * Takes the first usable selector in a fixed order of preference, quoting the text that goes into
 * it, and falls back to the CSS path, which is returned unchecked.
 */
#include "app/recorder/PageLocator.h"

#include <QRegularExpression>

QString PageLocator::choose(const PageTarget &target) {
    if (!target.testId.isEmpty())
        return QStringLiteral("[data-testid=%1]").arg(quoted(target.testId));
    // An id such as 12 cannot follow # in CSS, so it becomes [id="12"], while save becomes #save.
    if (!target.id.isEmpty())
        return isPlainIdentifier(target.id) ? QLatin1Char('#') + target.id
                                            : QStringLiteral("[id=%1]").arg(quoted(target.id));
    const auto usable = [](const QString &text) {
        return !text.isEmpty() && text.size() <= longestText && !text.contains(QLatin1Char('\n'));
    };
    if (target.nameUnique && usable(target.name))
        return QStringLiteral("::-p-aria(%1)").arg(quoted(target.name));
    if (target.textUnique && usable(target.text))
        return QStringLiteral("::-p-text(%1)").arg(quoted(target.text));
    return target.cssPath;
}

QString PageLocator::quoted(const QString &text) {
    QString escaped = text;
    // Backslashes go first: done second, they would double the ones just put before the quotes.
    // The text a"b gives "a\"b".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool PageLocator::isPlainIdentifier(const QString &text) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*$"));
    return identifier.match(text).hasMatch();
}
