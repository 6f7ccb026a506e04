/*
 * Checks a location, the standing headers and the parameters in that order, and builds a network
 * request from them or returns the first error found. GET, HEAD and DELETE carry their parameters
 * in the query as form text, whatever the encoder's kind; for other methods the kind decides
 * between a form and a JSON body. Standing headers are kept in the encoder with a running number,
 * which settles which of two competing names is sent.
 */
#include "platform/http/HttpRequestEncoder.h"

#include "platform/device/DeviceProfile.h"
#include "platform/http/HttpApplicationIdentity.h"
#include "platform/http/HttpFormQueryText.h"
#include "platform/http/HttpStandardHeaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <climits>

namespace {

bool carriesParametersInLocation(const QString &upperMethod) {
    return upperMethod == u"GET" || upperMethod == u"HEAD" || upperMethod == u"DELETE";
}

// Accepts visible ASCII without the separators listed, so spaces, control characters and non-ASCII
// letters make a header name invalid.
bool isTokenCharacter(QChar c) {
    return c.unicode() > 0x20 && c.unicode() < 0x7f && !QStringLiteral("\"(),/:;<=>?@[\\]{}").contains(c);
}

// A name or value that could end the header line early would let a page write its own headers.
bool isSafeHeader(const QString &name, const QString &value) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), isTokenCharacter) &&
           !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0));
}

HttpError requestError(int code, const QString &message, const QUrl &url) {
    HttpError error;
    error.domain = HttpError::requestDomain;
    error.code = code;
    error.message = message;
    error.failingUrl = url;
    return error;
}

// Same as requestError() but in the URL loading domain; it takes the location as text because the
// failing location may not have parsed.
HttpError urlError(int code, const QString &message, const QString &location) {
    HttpError error = requestError(code, message, QUrl(location));
    error.domain = HttpError::urlLoadingDomain;
    return error;
}

// Gives compact JSON for an object or array and nothing for a bare string, number or boolean,
// which build() reports as UnwritableParameters.
std::optional<QByteArray> jsonBody(const QVariant &parameters) {
    const QJsonValue json = QJsonValue::fromVariant(parameters);
    if (json.isObject())
        return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    if (json.isArray())
        return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    return std::nullopt;
}

// Even an empty text leaves its "?" or "&"; a fragment stays at the end.
void appendToQuery(QUrl &url, const QByteArray &parameterText) {
    QString query = url.hasQuery() ? url.query(QUrl::FullyEncoded) + u'&' : QStringLiteral("");
    query += QString::fromLatin1(parameterText);
    url.setQuery(query, QUrl::StrictMode);
}

bool isNull(const QVariant &value) {
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

} // namespace

// These two headers are ordinary entries, so a later setStandingHeader() with the same name
// replaces them. Without a usable application name no User-Agent is stored.
HttpRequestEncoder::HttpRequestEncoder(Kind kind) : kind_(kind) {
    const DeviceProfile &device = DeviceProfile::current();
    setStandingHeader(QStringLiteral("Accept-Language"),
                      HttpStandardHeaders::acceptLanguage(device.preferredLanguages));
    if (const auto userAgent = HttpStandardHeaders::userAgent(HttpApplicationIdentity::current(), device))
        setStandingHeader(QStringLiteral("User-Agent"), *userAgent);
}

HttpRequestEncoder HttpRequestEncoder::form() {
    return HttpRequestEncoder(Kind::Form);
}

HttpRequestEncoder HttpRequestEncoder::json() {
    return HttpRequestEncoder(Kind::Json);
}

void HttpRequestEncoder::setStandingHeader(const QString &name, const QString &value) {
    // A replaced value also takes a new number, so an old entry that is set again counts as the
    // newest in applyHeaders().
    const quint64 order = ++setCount_;
    for (Header &header : headers_)
        if (header.name == name) {
            header.value = value;
            header.setOrder = order;
            return;
        }
    headers_.append({name, value, order});
}

int HttpRequestEncoder::timeoutMilliseconds() const {
    // Written as a negated comparison so that NaN also falls back to the default.
    if (!timeoutSeconds_ || !(*timeoutSeconds_ > 0))
        return defaultTimeoutMilliseconds;
    // Clamped before the conversion: 0.0001 seconds becomes 1 ms rather than 0, which Qt takes as
    // no timeout, and a huge value stays within int.
    return int(std::clamp(*timeoutSeconds_ * 1000.0, 1.0, double(INT_MAX)));
}

// Of two headers whose names differ only in letter case, the one set last is sent.
void HttpRequestEncoder::applyHeaders(QNetworkRequest &request) const {
    QList<Header> newestFirst = headers_;
    std::sort(newestFirst.begin(), newestFirst.end(),
              [](const Header &a, const Header &b) { return a.setOrder > b.setOrder; });
    for (const Header &header : newestFirst) {
        const QByteArray name = header.name.toLatin1();
        // hasRawHeader() ignores letter case while setStandingHeader() does not. If "X-Token" was
        // set before "x-token", the list holds both; the newer one is written first and the older
        // is skipped here.
        if (!request.hasRawHeader(name))
            request.setRawHeader(name, header.value.toUtf8());
    }
}

std::variant<HttpBuiltRequest, HttpError>
HttpRequestEncoder::build(const QString &method, const QString &location, const QVariant &parameters) const {
    QUrl url(location, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return urlError(HttpError::BadUrl, QStringLiteral("bad URL"), location);
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return urlError(HttpError::UnsupportedUrl, QStringLiteral("unsupported URL"), location);
    if (url.host().isEmpty())
        return urlError(HttpError::BadUrl, QStringLiteral("bad URL"), location);
    // One unacceptable header fails the whole build, so applyHeaders() only meets ASCII names and
    // toLatin1() loses nothing.
    for (const Header &header : headers_)
        if (!isSafeHeader(header.name, header.value))
            return requestError(HttpError::InvalidHeader,
                                QStringLiteral("invalid header: %1").arg(header.name), url);

    const QString upperMethod = method.toUpper();
    const bool inLocation = carriesParametersInLocation(upperMethod);
    std::optional<QByteArray> parameterText;
    // A JSON encoder skips this for methods with a body, which is why it can send a top-level
    // array by POST but not by GET. An invalid QVariant leaves parameterText unset and the
    // location unchanged, unlike a null value, which yields empty text.
    if (parameters.isValid() && (kind_ == Kind::Form || inLocation)) {
        parameterText = HttpFormQueryText::build(parameters);
        if (!parameterText)
            return requestError(HttpError::UnwritableParameters,
                                QStringLiteral("parameters cannot be written as form text"), url);
    }
    if (inLocation && parameterText)
        appendToQuery(url, *parameterText);

    // Must come after appendToQuery(), since the QNetworkRequest takes its own copy of the URL.
    HttpBuiltRequest built{upperMethod.toLatin1(), QNetworkRequest(url), std::nullopt};
    built.request.setTransferTimeout(timeoutMilliseconds());
    applyHeaders(built.request);
    if (inLocation)
        return built;

    const QByteArray contentType = kind_ == Kind::Form
                                       ? QByteArrayLiteral("application/x-www-form-urlencoded")
                                       : QByteArrayLiteral("application/json");
    // A form body is present even when no parameters were given, though then empty; a JSON request
    // with missing or null parameters has no body, and so gets no default Content-Type below.
    if (kind_ == Kind::Form) {
        built.body = parameterText.value_or(QByteArray());
    } else if (!isNull(parameters)) {
        built.body = jsonBody(parameters);
        if (!built.body)
            return requestError(HttpError::UnwritableParameters,
                                QStringLiteral("parameters cannot be written as a JSON object or array"),
                                url);
    }
    // A Content-Type among the standing headers takes precedence over the kind's own.
    if (built.body && !built.request.hasRawHeader(QByteArrayLiteral("Content-Type")))
        built.request.setRawHeader(QByteArrayLiteral("Content-Type"), contentType);
    return built;
}
