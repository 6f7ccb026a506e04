/*
 * Looks up response headers and turns a response or a status code into short text. mimeType()
 * builds on header(), and description() on reasonText(), which tries a table of known codes before
 * falling back to the wording for the code's hundred.
 */
#include "platform/http/HttpResponse.h"

#include <QHash>
#include <QStringList>

namespace {

// The table is built once, on the first call, and shared by later lookups.
const QHash<int, QString> &reasonTexts() {
    static const QHash<int, QString> texts = {
        {100, QStringLiteral("continue")},
        {101, QStringLiteral("switching protocols")},
        {200, QStringLiteral("no error")},
        {201, QStringLiteral("created")},
        {202, QStringLiteral("accepted")},
        {203, QStringLiteral("non-authoritative information")},
        {204, QStringLiteral("no content")},
        {205, QStringLiteral("reset content")},
        {206, QStringLiteral("partial content")},
        {300, QStringLiteral("multiple choices")},
        {301, QStringLiteral("moved permanently")},
        {302, QStringLiteral("found")},
        {303, QStringLiteral("see other")},
        {304, QStringLiteral("not modified")},
        {305, QStringLiteral("needs proxy")},
        {307, QStringLiteral("redirected")},
        {308, QStringLiteral("permanent redirect")},
        {400, QStringLiteral("bad request")},
        {401, QStringLiteral("unauthorized")},
        {402, QStringLiteral("payment required")},
        {403, QStringLiteral("forbidden")},
        {404, QStringLiteral("not found")},
        {405, QStringLiteral("method not allowed")},
        {406, QStringLiteral("unacceptable")},
        {407, QStringLiteral("proxy authentication required")},
        {408, QStringLiteral("request timed out")},
        {409, QStringLiteral("conflict")},
        {410, QStringLiteral("no longer exists")},
        {411, QStringLiteral("length required")},
        {412, QStringLiteral("precondition failed")},
        {413, QStringLiteral("request too large")},
        {414, QStringLiteral("requested URL too long")},
        {415, QStringLiteral("unsupported media type")},
        {416, QStringLiteral("requested range not satisfiable")},
        {417, QStringLiteral("expectation failed")},
        {422, QStringLiteral("unprocessable entity")},
        {429, QStringLiteral("too many requests")},
        {500, QStringLiteral("internal server error")},
        {501, QStringLiteral("unimplemented")},
        {502, QStringLiteral("bad gateway")},
        {503, QStringLiteral("service unavailable")},
        {504, QStringLiteral("gateway timed out")},
        {505, QStringLiteral("unsupported version")},
    };
    return texts;
}

// Integer division picks the class, so 418 gives 4 and "client error". Anything outside 100 to 499
// lands in the default, including a status of 0.
QString reasonTextOfClass(int statusCode) {
    switch (statusCode / 100) {
    case 1:
        return QStringLiteral("informational");
    case 2:
        return QStringLiteral("success");
    case 3:
        return QStringLiteral("redirected");
    case 4:
        return QStringLiteral("client error");
    default:
        return QStringLiteral("server error");
    }
}

} // namespace

// Header names match in any letter case, and the first match wins when a name is repeated. An
// absent header and one with an empty value both give an empty result.
QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString HttpResponse::mimeType() const {
    const QByteArray contentType = header(QByteArrayLiteral("Content-Type"));
    // "Text/HTML; charset=utf-8" becomes "text/html". Splitting an empty value still yields one
    // empty element, so first() is valid without a header. HttpResponseRule compares types
    // exactly, so a set meant to match this text needs lower-case entries.
    return QString::fromLatin1(contentType.split(';').first().trimmed()).toLower();
}

QString HttpResponse::description() const {
    QStringList fields;
    for (const auto &[key, value] : headers)
        fields << QString::fromLatin1(key) + QStringLiteral(": ") + QString::fromLatin1(value);
    // The four texts are passed to one arg() call, which fills the places in a single pass. With
    // chained calls, an escape such as "%20" in the encoded URL could be taken for a placeholder.
    return QStringLiteral("<HTTP %1 %2; URL: %3; headers: {%4}>")
        .arg(QString::number(statusCode), reasonText(statusCode), url.toString(QUrl::FullyEncoded),
             fields.join(QStringLiteral(", ")));
}

QString HttpResponse::reasonText(int statusCode) {
    // A listed code uses its own text, such as "not found" for 404; the class text serves only
    // codes missing from the table.
    return reasonTexts().value(statusCode, reasonTextOfClass(statusCode));
}
