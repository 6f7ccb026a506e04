/*
 * Turns a route's JSON members into a matching rule and tests requests against it.
 * NetworkRoute::read() compiles the url through patternOf(), builds the canned answer if one is
 * given and settles the kind; matches() later formats a location to suit the rule and runs the
 * compiled pattern on it. The id stays 0 until NetworkRoutes assigns one.
 */
#include "app/automation/NetworkRoute.h"

#include "app/automation/RequestMembers.h"

#include <QJsonArray>

namespace {

QString globExpression(const QString &glob) {
    QString expression;
    for (qsizetype i = 0; i < glob.size(); ++i) {
        if (glob.mid(i, 2) == u"**") {
            expression += QStringLiteral(".*");
            // Steps over the second star, which would otherwise add an expression of its own.
            ++i;
        } else if (glob[i] == u'*') {
            expression += QStringLiteral("[^/]*");
        } else {
            expression += QRegularExpression::escape(glob.mid(i, 1));
        }
    }
    return expression;
}

} // namespace

std::optional<QRegularExpression> NetworkRoute::patternOf(const QString &url, QString *error) {
    static const QRegularExpression literal(QStringLiteral("^/(.+)/(i?)$"));
    const QRegularExpressionMatch written = literal.match(url);
    QRegularExpression pattern;
    if (written.hasMatch()) {
        pattern.setPattern(written.captured(1));
        if (!written.captured(2).isEmpty())
            pattern.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    } else {
        // A glob must fit the whole location, while an expression between slashes may match any
        // part of it.
        pattern.setPattern(QRegularExpression::anchoredPattern(globExpression(url)));
    }
    if (url.isEmpty() || !pattern.isValid()) {
        *error = url.isEmpty() ? QStringLiteral("url must be a glob or a regular expression (/.../).")
                               : QStringLiteral("url '%1' is no regular expression: %2 at %3.")
                                     .arg(url, pattern.errorString())
                                     .arg(pattern.patternErrorOffset());
        return std::nullopt;
    }
    return pattern;
}

std::optional<NetworkRoute> NetworkRoute::read(const RequestMembers &members, QString *error) {
    const QString url = members.text(QStringLiteral("url")).value_or(QString());
    const std::optional<double> times = members.number(QStringLiteral("times"));
    const std::optional<QJsonObject> response = members.object(QStringLiteral("response"));
    NetworkRoute route;
    const auto pattern = patternOf(url, error);
    if (!pattern)
        return std::nullopt;
    if (response) {
        const auto answer = NetworkAnswer::read(RequestMembers(*response), error);
        if (!answer)
            return std::nullopt;
        route.answer = *answer;
    }
    route.url = url;
    route.pattern = *pattern;
    // A url that starts with a slash, as expressions do, is matched with query and fragment, and
    // so is a glob that writes its own "?".
    route.withoutQuery = !url.startsWith(u'/') && !url.contains(u'?');
    route.method = members.text(QStringLiteral("method")).value_or(QString()).toUpper();
    if (times)
        route.timesLeft = int(*times);
    // A response wins over an abort; with neither member the request is held.
    route.kind = response ? Kind::Respond : members.has(QStringLiteral("abort")) ? Kind::Abort : Kind::Hold;
    route.abortReason = members.text(QStringLiteral("abort")).value_or(QString());
    return route;
}

bool NetworkRoute::matches(const QByteArray &requestMethod, const QUrl &location) const {
    // read() upper-cased the route's method, so "get" matches GET; an empty method or "*" matches
    // any.
    if (!method.isEmpty() && method != u"*" && method != QString::fromLatin1(requestMethod))
        return false;
    const QUrl::FormattingOptions form = withoutQuery ? QUrl::RemoveQuery | QUrl::RemoveFragment : QUrl::None;
    return pattern.match(location.toString(form | QUrl::FullyEncoded)).hasMatch();
}

QJsonObject NetworkRoute::toJson() const {
    // Indexed by Kind, so the order must follow the enum's.
    static const char *kinds[] = {"response", "abort", "hold"};
    return {{QStringLiteral("id"), id},
            {QStringLiteral("url"), url},
            {QStringLiteral("method"), method.isEmpty() ? QJsonValue() : QJsonValue(method)},
            {QStringLiteral("times"), timesLeft ? QJsonValue(*timesLeft) : QJsonValue()},
            {QStringLiteral("kind"), QLatin1String(kinds[int(kind)])}};
}
