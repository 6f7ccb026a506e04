/*
 * Carries one request to its outcome. start() offers the exchange to the traffic hook and sends it
 * on itself when the hook returns false; otherwise fulfil(), continueToNetwork() or abort()
 * decides it, and decided_ lets only the first of them through. From there it ends in deliver(),
 * which applies the response rule, in deliverFailure(), or in followRedirect(), which may start a
 * fresh exchange for the new address. Pending timers and the reply's handler hold shared pointers
 * that keep the object alive meanwhile.
 */
#include "platform/http/HttpExchange.h"

#include "platform/http/HttpNetwork.h"
#include "platform/http/HttpTraffic.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTimer>

namespace {

// A GET or HEAD with a body has to go out as a custom request, because the get() and head() calls
// used here send none. A POST without a body sends an empty one.
QNetworkReply *startReply(const HttpBuiltRequest &built) {
    QNetworkAccessManager *manager = HttpNetwork::manager();
    const QByteArray &verb = built.method;
    if (verb == "GET" && !built.body)
        return manager->get(built.request);
    if (verb == "HEAD" && !built.body)
        return manager->head(built.request);
    if (verb == "POST")
        return manager->post(built.request, built.body.value_or(QByteArray()));
    if (built.body)
        return manager->sendCustomRequest(built.request, built.method, *built.body);
    return manager->sendCustomRequest(built.request, built.method);
}

int urlLoadingCode(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return HttpError::CannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
        return HttpError::ConnectionLost;
    case QNetworkReply::HostNotFoundError:
        return HttpError::CannotFindHost;
    // We never cancel a request; a cancelled transfer is one whose timeout ran out.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return HttpError::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError::ServerCertificateUntrusted;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return HttpError::TooManyRedirects;
    case QNetworkReply::ProtocolUnknownError:
        return HttpError::UnsupportedUrl;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return HttpError::ConnectionLost;
    default:
        return HttpError::Unknown;
    }
}

const QString timedOutMessage = QStringLiteral("The request timed out.");

// A real timeout gets the same text as one imposed through abortError(), whichever of the two
// errors Qt reports; other errors keep Qt's wording.
QString urlLoadingMessage(const QNetworkReply *reply) {
    switch (reply->error()) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return timedOutMessage;
    default:
        return reply->errorString();
    }
}

// Errors below 100 are the connection's own; above that Qt reports the status of a response.
bool receivedResponse(const QNetworkReply *reply) {
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // A connection lost halfway through a body has a status but an error below 100, so it is a
    // failed transfer; a 404 comes with error 203 and is a response.
    return hasStatus && (reply->error() == QNetworkReply::NoError || reply->error() >= 100);
}

HttpResponse responseOf(const QNetworkReply *reply) {
    return {reply->url(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->rawHeaderPairs()};
}

HttpError urlLoadingError(int code, const QString &message, const QUrl &url) {
    HttpError error;
    error.domain = HttpError::urlLoadingDomain;
    error.code = code;
    error.message = message;
    error.failingUrl = url;
    return error;
}

HttpError transferError(const QNetworkReply *reply) {
    return urlLoadingError(urlLoadingCode(reply->error()), urlLoadingMessage(reply), reply->url());
}

HttpError responseError(int code, const QString &message, const HttpResponse &response,
                        const QByteArray &body) {
    HttpError error;
    error.domain = HttpError::responseDomain;
    error.code = code;
    error.message = message;
    error.failingUrl = response.url;
    error.response = response;
    // An empty body stays unset, so the error's description leaves it out.
    if (!body.isEmpty())
        error.body = body;
    return error;
}

// The status is judged last so that its error ends up on top. Where a rule refuses both, a 500
// with an HTML body gives BadServerResponse with CannotDecodeContent as its underlying error. An
// empty body is not held to a content type.
std::optional<HttpError> judge(const HttpResponseRule &rule, const HttpResponse &response,
                               const QByteArray &body) {
    std::optional<HttpError> error;
    const QString mimeType = response.mimeType();
    if (!rule.acceptsContentType(mimeType) && !body.isEmpty())
        error = responseError(HttpError::CannotDecodeContent,
                              QStringLiteral("Request failed: unacceptable content-type: %1")
                                  .arg(mimeType.isEmpty() ? QStringLiteral("(null)") : mimeType),
                              response, body);
    if (!rule.acceptsStatus(response.statusCode)) {
        HttpError statusError = responseError(
            HttpError::BadServerResponse,
            QStringLiteral("Request failed: %1 (%2)")
                .arg(HttpResponse::reasonText(response.statusCode), QString::number(response.statusCode)),
            response, body);
        if (error)
            statusError.underlying = std::make_shared<const HttpError>(*error);
        error = statusError;
    }
    return error;
}

bool isRedirection(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// 303, and 301 or 302 after a POST, become a GET without a body, as every HTTP client does.
bool becomesGet(int status, const QByteArray &method) {
    // 307 and 308 keep method and body, as do 301 and 302 for verbs other than POST. A HEAD stays
    // a HEAD even after a 303, or its answer would bring a body.
    return (status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST");
}

} // namespace

HttpExchange::HttpExchange(const HttpBuiltRequest &built, const HttpRequestOrigin &origin, Outcome outcome,
                           int redirectsLeft)
    : built_(built), outcome_(std::move(outcome)), redirectsLeft_(redirectsLeft) {
    record_.id = HttpTraffic::shared().nextId();
    record_.method = built.method;
    record_.url = built.request.url();
    for (const QByteArray &name : built.request.rawHeaderList())
        record_.headers.append({name, built.request.rawHeader(name)});
    record_.body = built.body.value_or(QByteArray());
    record_.origin = origin;
    record_.started = QDateTime::currentDateTimeUtc();
    record_.timeoutMs = int(built.request.transferTimeout());
    // Elapsed times count from here, so they include waiting for a decision and the simulated
    // delays.
    clock_.start();
}

void HttpExchange::start(const HttpBuiltRequest &built, const HttpRequestOrigin &origin, Outcome outcome,
                         int redirectsLeft) {
    // A shared pointer has to own the exchange before the hook or the network gets it, since
    // later() and sendOnWire() call shared_from_this(), which throws without an owner.
    const std::shared_ptr<HttpExchange> exchange(
        new HttpExchange(built, origin, std::move(outcome), redirectsLeft));
    if (!HttpTraffic::shared().offer(exchange))
        exchange->continueToNetwork();
}

// Each text in abortReasons() needs its branch here. continueToNetwork() dereferences the result
// for "offline" without testing it, so that branch must go on returning an error.
std::optional<HttpError> HttpExchange::abortError(const QString &reason, const QUrl &url) {
    if (reason == u"failed")
        return urlLoadingError(HttpError::ConnectionLost, QStringLiteral("Connection closed"), url);
    if (reason == u"timedOut")
        return urlLoadingError(HttpError::TimedOut, timedOutMessage, url);
    if (reason == u"offline")
        return urlLoadingError(HttpError::NotConnectedToInternet,
                               QStringLiteral("The Internet connection appears to be offline."), url);
    if (reason == u"refused")
        return urlLoadingError(HttpError::CannotConnectToHost, QStringLiteral("Connection refused"), url);
    return std::nullopt;
}

QStringList HttpExchange::abortReasons() {
    return {QStringLiteral("failed"), QStringLiteral("timedOut"), QStringLiteral("offline"),
            QStringLiteral("refused")};
}

// The step owns a shared pointer, so it runs even if everyone else has let go of the exchange.
// With 0 ms it runs on a later turn of the event loop, after the deciding call has returned.
void HttpExchange::later(qint64 ms, std::function<void(HttpExchange &)> step) {
    QTimer::singleShot(int(ms), QCoreApplication::instance(),
                       [self = shared_from_this(), step = std::move(step)] { step(*self); });
}

bool HttpExchange::fulfil(int status, const QList<QPair<QByteArray, QByteArray>> &headers,
                          const QByteArray &body) {
    if (decided_)
        return false;
    // Set before the step is queued, so a second decision is refused while the first still waits.
    decided_ = true;
    HttpResponse response{record_.url, status, headers};
    // Counts bytes; a length that the caller supplied is kept.
    if (response.header("Content-Length").isEmpty())
        response.headers.append({QByteArrayLiteral("Content-Length"), QByteArray::number(body.size())});
    later(0, [response, body](HttpExchange &self) {
        // No network reply is involved here, so the redirect is followed by hand; without a
        // Location the same status is delivered as an ordinary response.
        if (isRedirection(response.statusCode) && !response.header("Location").isEmpty())
            self.followRedirect(response);
        else
            self.deliver(response, body);
    });
    return true;
}

void HttpExchange::followRedirect(const HttpResponse &response) {
    HttpTraffic::shared().reportResponse(record_, response, {}, clock_.elapsed());
    // A relative Location is resolved against the current address: "/b" met at "/a/x" leads to
    // "/b" on the same host.
    const QUrl target = record_.url.resolved(QUrl::fromEncoded(response.header("Location")));
    const bool downgrade = record_.url.scheme() == u"https" && target.scheme() == u"http";
    // The budget drops by one per hop: starting with 1, the first redirect is followed and the
    // second fails. Going from https to http is refused whatever is left.
    if (redirectsLeft_ <= 0 || downgrade || !target.isValid()) {
        const HttpError error = urlLoadingError(
            HttpError::TooManyRedirects,
            downgrade ? QStringLiteral("Insecure redirect") : QStringLiteral("Too many redirects"), target);
        deliverFailure(error);
        return;
    }
    HttpBuiltRequest next = built_;
    next.request.setUrl(target);
    if (becomesGet(response.statusCode, built_.method)) {
        next.method = "GET";
        next.body.reset();
        // An invalid QVariant removes the header, which would otherwise describe a body that is no
        // longer sent.
        next.request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    }
    // Going through start() again shows the hook the new address as a request of its own. The
    // continuations move on with it, so this exchange calls neither.
    start(next, record_.origin, outcome_, redirectsLeft_ - 1);
}

bool HttpExchange::continueToNetwork() {
    if (decided_)
        return false;
    decided_ = true;
    const HttpConditions conditions = HttpTraffic::shared().conditions();
    if (conditions.offline) {
        const HttpError error = *abortError(QStringLiteral("offline"), record_.url);
        later(0, [error](HttpExchange &self) { self.deliverFailure(error); });
        return true;
    }
    // Upload time is spent as a wait before sending, counting the body alone: 400 ms latency and
    // 5000 bytes at 400 kbit/s give 400 + 100 = 500 ms.
    const qint64 delay =
        conditions.latencyMs + HttpConditions::transferMs(record_.body.size(), conditions.uploadKbps);
    if (delay > 0)
        later(delay, [](HttpExchange &self) { self.sendOnWire(); });
    else
        sendOnWire();
    return true;
}

bool HttpExchange::abort(const HttpError &error) {
    if (decided_)
        return false;
    decided_ = true;
    later(0, [error](HttpExchange &self) { self.deliverFailure(error); });
    return true;
}

void HttpExchange::sendOnWire() {
    QNetworkReply *reply = startReply(built_);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, self = shared_from_this()] {
        // Deferred because this runs inside the reply's own signal, and the lines below still read
        // from it.
        reply->deleteLater();
        if (!receivedResponse(reply)) {
            self->deliverFailure(transferError(reply));
            return;
        }
        // Response and body are copied out, since the reply is gone by the time a delayed delivery
        // runs.
        const HttpResponse response = responseOf(reply);
        const QByteArray body = reply->readAll();
        // The real transfer is over by now, so the slower download is added as a wait: 50000 bytes
        // at 400 kbit/s hold the response back 1000 ms. The rate is read here, so a change made
        // during the transfer counts.
        const qint64 downloadMs =
            HttpConditions::transferMs(body.size(), HttpTraffic::shared().conditions().downloadKbps);
        if (downloadMs > 0)
            self->later(downloadMs,
                        [response, body](HttpExchange &exchange) { exchange.deliver(response, body); });
        else
            self->deliver(response, body);
    });
}

void HttpExchange::deliver(const HttpResponse &response, const QByteArray &body) {
    // Reported before the rule is applied, so the hook sees a refused status as a response
    // although the client gets a failure.
    HttpTraffic::shared().reportResponse(record_, response, body, clock_.elapsed());
    if (const auto error = judge(outcome_.rule, response, body)) {
        if (outcome_.failure)
            outcome_.failure(*error);
    } else if (outcome_.success) {
        outcome_.success(response, body);
    }
}

// Takes transfer errors, imposed aborts, the offline state and refused redirects. A response that
// the rule rejects does not pass here, as deliver() has already reported it.
void HttpExchange::deliverFailure(const HttpError &error) {
    HttpTraffic::shared().reportFailure(record_, error, clock_.elapsed());
    if (outcome_.failure)
        outcome_.failure(error);
}
