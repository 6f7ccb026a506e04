/*
 * Collects the application's HTTP traffic into HAR entries held in memory, keyed by request id.
 * The signals of the shared HttpTraffic drive it: requested creates an entry with an empty
 * response, then responded fills that response in or failed adds the error text. document() wraps
 * the entries at any moment, including those still waiting for an answer, and write() saves the
 * result without clearing anything.
 */
#include "app/HarRecorder.h"

#include "platform/http/HttpTraffic.h"
#include "platform/storage/AtomicFile.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QUrlQuery>

namespace {

QJsonArray nameValues(const QList<QPair<QByteArray, QByteArray>> &pairs) {
    QJsonArray list;
    for (const auto &[name, value] : pairs)
        list.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)},
                                {QStringLiteral("value"), QString::fromUtf8(value)}});
    return list;
}

QJsonArray queryOf(const QUrl &url) {
    QJsonArray list;
    for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        list.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
    return list;
}

// Header names compare without regard to case, the first match wins, and a header that is absent
// gives an empty value.
QByteArray headerOf(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name) {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Text when the bytes are UTF-8, else base64, as HAR's content object allows.
void putText(QJsonObject &content, const QByteArray &body) {
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The limit counts bytes, while the size fields written by the callers keep the full length.
    // The stateless decoder reports an incomplete sequence at the end as an error, so a long text
    // cut in the middle of a multi-byte character is stored as base64.
    const QString text = decoder(body.left(HarRecorder::bodyLimit));
    if (decoder.hasError()) {
        content.insert(QStringLiteral("text"),
                       QString::fromLatin1(body.left(HarRecorder::bodyLimit).toBase64()));
        content.insert(QStringLiteral("encoding"), QStringLiteral("base64"));
    } else {
        content.insert(QStringLiteral("text"), text);
    }
}

QJsonObject timings(qint64 elapsedMs) {
    // In HAR, -1 marks a phase that does not apply, while send, wait and receive need real
    // numbers. The whole duration goes into wait, so the phases add up to the entry's time: 120 ms
    // gives 0 + 120 + 0. Callers set "time" to the same value to keep that true.
    return {{QStringLiteral("blocked"), -1}, {QStringLiteral("dns"), -1}, {QStringLiteral("connect"), -1},
            {QStringLiteral("ssl"), -1},     {QStringLiteral("send"), 0}, {QStringLiteral("wait"), elapsedMs},
            {QStringLiteral("receive"), 0}};
}

QJsonObject emptyResponse() {
    // Stays in the entry until a response arrives, so a pending or failed request still has the
    // response object the format requires; status 0 tells it apart from a real answer.
    return {{QStringLiteral("status"), 0},
            {QStringLiteral("statusText"), QString()},
            {QStringLiteral("httpVersion"), QString()},
            {QStringLiteral("cookies"), QJsonArray()},
            {QStringLiteral("headers"), QJsonArray()},
            {QStringLiteral("content"),
             QJsonObject{{QStringLiteral("size"), 0}, {QStringLiteral("mimeType"), QString()}}},
            {QStringLiteral("redirectURL"), QString()},
            {QStringLiteral("headersSize"), -1},
            {QStringLiteral("bodySize"), -1}};
}

} // namespace

HarRecorder::HarRecorder(QObject *parent) : QObject(parent) {
    HttpTraffic &traffic = HttpTraffic::shared();
    // Only traffic from here on is seen. An answer to a request that left earlier finds no entry
    // and is dropped.
    connect(&traffic, &HttpTraffic::requested, this, &HarRecorder::requested);
    connect(&traffic, &HttpTraffic::responded, this, &HarRecorder::responded);
    connect(&traffic, &HttpTraffic::failed, this, &HarRecorder::failed);
}

void HarRecorder::requested(const HttpRequestRecord &request) {
    QJsonObject har{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                    {QStringLiteral("url"), request.url.toString(QUrl::FullyEncoded)},
                    {QStringLiteral("httpVersion"), QStringLiteral("HTTP/1.1")},
                    {QStringLiteral("cookies"), QJsonArray()},
                    {QStringLiteral("headers"), nameValues(request.headers)},
                    {QStringLiteral("queryString"), queryOf(request.url)},
                    {QStringLiteral("headersSize"), -1},
                    {QStringLiteral("bodySize"), request.body.size()}};
    // A request without a body gets no postData at all, rather than an empty one.
    if (!request.body.isEmpty()) {
        QJsonObject postData{
            {QStringLiteral("mimeType"), QString::fromLatin1(headerOf(request.headers, "Content-Type"))}};
        putText(postData, request.body);
        har.insert(QStringLiteral("postData"), postData);
    }
    // Everything the format requires is filled in here, so document() can be called before the
    // answer comes. Keys with a leading underscore are HAR's way of marking custom fields.
    entries_[request.id] = {{QStringLiteral("startedDateTime"), request.started.toString(Qt::ISODateWithMs)},
                            {QStringLiteral("time"), 0},
                            {QStringLiteral("request"), har},
                            {QStringLiteral("response"), emptyResponse()},
                            {QStringLiteral("cache"), QJsonObject()},
                            {QStringLiteral("timings"), timings(0)},
                            {QStringLiteral("_plugin"), request.origin.plugin},
                            {QStringLiteral("_action"), request.origin.action},
                            {QStringLiteral("_page"), request.origin.page}};
    // Each call adds at most one entry, so removing one is enough: the 5001st pushes out the entry
    // with the lowest id, which comes first in the map.
    if (qsizetype(entries_.size()) > capacity)
        entries_.erase(entries_.begin());
}

void HarRecorder::responded(const HttpRequestRecord &request, const HttpResponse &response,
                            const QByteArray &body, qint64 elapsedMs) {
    const auto entry = entries_.find(request.id);
    // The entry may have been pushed out by the capacity limit or removed by clear() while the
    // request was under way; its answer is then ignored.
    if (entry == entries_.end())
        return;
    QJsonObject content{{QStringLiteral("size"), body.size()},
                        {QStringLiteral("mimeType"), QString::fromLatin1(response.header("Content-Type"))}};
    putText(content, body);
    // Location may be relative, so it is resolved against the request's URL: "c" in answer to a
    // request for /a/b becomes /a/c. Without the header redirectURL stays empty.
    const QByteArray location = response.header("Location");
    // insert replaces the value under an existing key, so this overwrites the empty response from
    // requested().
    entry->second.insert(
        QStringLiteral("response"),
        QJsonObject{
            {QStringLiteral("status"), response.statusCode},
            {QStringLiteral("statusText"), HttpResponse::reasonText(response.statusCode)},
            {QStringLiteral("httpVersion"), QStringLiteral("HTTP/1.1")},
            {QStringLiteral("cookies"), QJsonArray()},
            {QStringLiteral("headers"), nameValues(response.headers)},
            {QStringLiteral("content"), content},
            {QStringLiteral("redirectURL"),
             location.isEmpty() ? QString() : request.url.resolved(QUrl::fromEncoded(location)).toString()},
            {QStringLiteral("headersSize"), -1},
            {QStringLiteral("bodySize"), body.size()}});
    entry->second.insert(QStringLiteral("time"), elapsedMs);
    entry->second.insert(QStringLiteral("timings"), timings(elapsedMs));
}

void HarRecorder::failed(const HttpRequestRecord &request, const HttpError &error, qint64 elapsedMs) {
    const auto entry = entries_.find(request.id);
    if (entry == entries_.end())
        return;
    entry->second.insert(QStringLiteral("time"), elapsedMs);
    entry->second.insert(QStringLiteral("timings"), timings(elapsedMs));
    // The response is left untouched, so a request that never got an answer shows status 0
    // together with this message.
    entry->second.insert(QStringLiteral("_error"), error.message);
}

QJsonObject HarRecorder::document() const {
    QJsonArray entries;
    // The map iterates by ascending id, whatever order the answers came in.
    for (const auto &[id, entry] : entries_)
        entries.append(entry);
    const QJsonObject creator{{QStringLiteral("name"), QCoreApplication::applicationName()},
                              {QStringLiteral("version"), QCoreApplication::applicationVersion()}};
    return {{QStringLiteral("log"), QJsonObject{{QStringLiteral("version"), QStringLiteral("1.2")},
                                                {QStringLiteral("creator"), creator},
                                                {QStringLiteral("pages"), QJsonArray()},
                                                {QStringLiteral("entries"), entries}}}};
}

std::optional<QString> HarRecorder::write(const QString &path) const {
    return AtomicFile::replace(path, QJsonDocument(document()).toJson(QJsonDocument::Indented));
}
