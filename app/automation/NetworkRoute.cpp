/*
 * Reads a rule for requests from JSON and decides whether a request falls under it. read() checks
 * the members, has patternOf() compile the url into a regular expression and NetworkAnswer::read()
 * take in a response, and returns a route only when these succeed. matches() then needs just the
 * method and the compiled pattern, with withoutQuery saying how much of the location to compare. A
 * route leaves read() with id 0; NetworkRoutes numbers it when it adds it.
 */
#include "app/automation/NetworkRoute.h"

#include "app/automation/RequestMembers.h"
#include "platform/http/HttpExchange.h"

#include <QJsonArray>

namespace {

QString globExpression(const QString &glob) {
    QString expression;
    for (qsizetype i = 0; i < glob.size(); ++i) {
        if (glob.mid(i, 2) == u"**") {
            expression += QStringLiteral(".*");
            ++i;
        } else if (glob[i] == u'*') {
            expression += QStringLiteral("[^/]*");
        } else {
            // Escaped, so that a dot or a question mark stands for itself.
            expression += QRegularExpression::escape(glob.mid(i, 1));
        }
    }
    return expression;
}

std::optional<NetworkRoute::Kind> kindOf(RequestMembers &members, QString *error) {
    const int given = int(members.has(QStringLiteral("response"))) +
                      int(members.has(QStringLiteral("abort"))) + int(members.has(QStringLiteral("hold")));
    if (given != 1) {
        *error = QStringLiteral("Give exactly one of response, abort and hold.");
        return std::nullopt;
    }
    if (members.has(QStringLiteral("response")))
        return NetworkRoute::Kind::Respond;
    return members.has(QStringLiteral("abort")) ? NetworkRoute::Kind::Abort : NetworkRoute::Kind::Hold;
}

} // namespace

const QStringList &NetworkRoute::members() {
    static const QStringList names{QStringLiteral("url"),   QStringLiteral("method"),
                                   QStringLiteral("times"), QStringLiteral("response"),
                                   QStringLiteral("abort"), QStringLiteral("hold")};
    return names;
}

std::optional<QRegularExpression> NetworkRoute::patternOf(const QString &url, QString *error) {
    // The first group is greedy: /a/b/i has the source a/b and the flag i.
    static const QRegularExpression literal(QStringLiteral("^/(.+)/(i?)$"));
    const QRegularExpressionMatch written = literal.match(url);
    QRegularExpression pattern;
    if (written.hasMatch()) {
        pattern.setPattern(written.captured(1));
        if (!written.captured(2).isEmpty())
            pattern.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    } else {
        // Anchored, so a glob must cover the whole location, while a written regular expression
        // may match any part of it.
        pattern.setPattern(QRegularExpression::anchoredPattern(globExpression(url)));
    }
    // An empty url would compile to a valid pattern, so it needs a test of its own.
    if (url.isEmpty() || !pattern.isValid()) {
        *error = url.isEmpty() ? QStringLiteral("url must be a glob or a regular expression (/.../).")
                               : QStringLiteral("url '%1' is no regular expression: %2 at %3.")
                                     .arg(url, pattern.errorString())
                                     .arg(pattern.patternErrorOffset());
        return std::nullopt;
    }
    return pattern;
}

std::optional<NetworkRoute> NetworkRoute::read(const QJsonObject &object, QString *error) {
    RequestMembers members(object, NetworkRoute::members());
    const std::optional<QString> url = members.text(QStringLiteral("url"));
    const std::optional<QString> method = members.text(QStringLiteral("method"));
    const std::optional<double> times = members.number(QStringLiteral("times"));
    const std::optional<QJsonObject> response = members.object(QStringLiteral("response"));
    const std::optional<QString> abort = members.text(QStringLiteral("abort"));
    const std::optional<bool> hold = members.flag(QStringLiteral("hold"));
    if (!members.error().isEmpty()) {
        *error = members.error();
        return std::nullopt;
    }
    const std::optional<Kind> kind = kindOf(members, error);
    if (!kind)
        return std::nullopt;
    if (times && (*times < 1 || *times != int(*times))) {
        *error = QStringLiteral("times must be a whole number of at least 1.");
        return std::nullopt;
    }
    // kindOf() has left at most one of the two, so a value in hold tells which sentence applies.
    // Refusing unknown reasons here is what lets NetworkRoutes::intercept() use the result of
    // abortError() unchecked.
    if ((abort && !HttpExchange::abortReasons().contains(*abort)) || (hold && !*hold)) {
        *error =
            hold ? QStringLiteral("hold must be true.")
                 : QStringLiteral("abort must be one of %1.").arg(HttpExchange::abortReasons().join(u", "));
        return std::nullopt;
    }
    NetworkRoute route;
    const auto pattern = patternOf(url.value_or(QString()), error);
    if (!pattern)
        return std::nullopt;
    if (response) {
        const auto answer = NetworkAnswer::read(*response, error);
        if (!answer)
            return std::nullopt;
        route.answer = *answer;
    }
    // A missing url was passed to patternOf() as an empty one and refused there, so url has a
    // value here.
    route.url = *url;
    route.pattern = *pattern;
    route.withoutQuery = !url->startsWith(u'/') && !url->contains(u'?');
    route.method = method.value_or(QString()).toUpper();
    if (times)
        route.timesLeft = int(*times);
    route.kind = *kind;
    route.abortReason = abort.value_or(QString());
    return route;
}

bool NetworkRoute::matches(const QByteArray &requestMethod, const QUrl &location) const {
    if (!method.isEmpty() && method != u"*" && method != QString::fromLatin1(requestMethod))
        return false;
    // The pattern sees the encoded form: a space in the path is %20.
    const QUrl::FormattingOptions form = withoutQuery ? QUrl::RemoveQuery | QUrl::RemoveFragment : QUrl::None;
    return pattern.match(location.toString(form | QUrl::FullyEncoded)).hasMatch();
}

QJsonObject NetworkRoute::toJson() const {
    // Indexed by Kind, so the order must follow the enum.
    static const char *kinds[] = {"response", "abort", "hold"};
    return {{QStringLiteral("id"), id},
            {QStringLiteral("url"), url},
            {QStringLiteral("method"), method.isEmpty() ? QJsonValue() : QJsonValue(method)},
            {QStringLiteral("times"), timesLeft ? QJsonValue(*timesLeft) : QJsonValue()},
            {QStringLiteral("kind"), QLatin1String(kinds[int(kind)])}};
}
