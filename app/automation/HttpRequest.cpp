/*
 * Turns the raw head of an HTTP request into an HttpRequest, or refuses it with a sentence for the
 * sender. parseHead() checks the request line, then the header lines, then the two headers that
 * decide how the body is sent; the body itself is not read here. The questions asked afterwards,
 * keepsAlive() and asksForWebSocket(), are answered from the stored fields through header().
 */
#include "app/automation/HttpRequest.h"

namespace {

bool isToken(const QByteArray &text) {
    if (text.isEmpty())
        return false;
    // Bytes above 127 are refused whether char is signed or not: signed ones are negative and fail
    // the first test, unsigned ones the second.
    for (const char c : text)
        if (c <= ' ' || c >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    return true;
}

std::optional<qint64> parsedLength(const QByteArray &text) {
    // Eighteen digits always fit in a qint64, whose largest value has nineteen, so toLongLong()
    // cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    return text.toLongLong();
}

} // namespace

std::optional<HttpRequest> HttpRequest::parseHead(const QByteArray &head, QByteArray *reason) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> start = lines.constFirst().trimmed().split(' ');
    HttpRequest request;
    if (start.size() != 3 || !isToken(start[0]) || !start[1].startsWith('/') ||
        (start[2] != "HTTP/1.1" && start[2] != "HTTP/1.0")) {
        *reason = "The request line must be METHOD /path HTTP/1.1.";
        return std::nullopt;
    }
    request.method = start[0];
    request.url = QUrl::fromEncoded(start[1]);
    request.version = start[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // Refuses a missing colon (-1), an empty name (0) and a space before the colon.
        if (colon <= 0 || !isToken(line.left(colon))) {
            *reason = "A header line must be Name: value.";
            return std::nullopt;
        }
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    if (!request.header("transfer-encoding").isEmpty()) {
        *reason = "Bodies must be sent with a Content-Length, not chunked.";
        return std::nullopt;
    }
    const QByteArray length = request.header("content-length");
    if (!length.isEmpty()) {
        const std::optional<qint64> declared = parsedLength(length);
        if (!declared) {
            *reason = "Content-Length must be a whole number.";
            return std::nullopt;
        }
        request.contentLength = *declared;
    }
    return request;
}

// Names match in any case; of a repeated header the first one counts.
QByteArray HttpRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool HttpRequest::keepsAlive() const {
    const QByteArray connection = header("connection").toLower();
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless asked to stay.
    return version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
}

bool HttpRequest::asksForWebSocket() const {
    return header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0 &&
           header("connection").toLower().contains("upgrade");
}
