#include "platform/http/HttpClient.h"

#include "platform/http/HttpNetwork.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTimer>

namespace {

QNetworkReply *start(const HttpBuiltRequest &built) {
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

QString urlLoadingMessage(const QNetworkReply *reply) {
    switch (reply->error()) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The request timed out.");
    default:
        return reply->errorString();
    }
}

// Errors below 100 are the connection's own; above that Qt reports the status of a response.
bool receivedResponse(const QNetworkReply *reply) {
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    return hasStatus && (reply->error() == QNetworkReply::NoError || reply->error() >= 100);
}

HttpResponse responseOf(const QNetworkReply *reply) {
    return {reply->url(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->rawHeaderPairs()};
}

HttpError transferError(const QNetworkReply *reply) {
    HttpError error;
    error.domain = HttpError::urlLoadingDomain;
    error.code = urlLoadingCode(reply->error());
    error.message = urlLoadingMessage(reply);
    error.failingUrl = reply->url();
    return error;
}

HttpError responseError(int code, const QString &message, const HttpResponse &response,
                        const QByteArray &body) {
    HttpError error;
    error.domain = HttpError::responseDomain;
    error.code = code;
    error.message = message;
    error.failingUrl = response.url;
    error.response = response;
    if (!body.isEmpty())
        error.body = body;
    return error;
}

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

} // namespace

HttpClient::HttpClient(QObject *parent) : QObject(parent), encoder_(HttpRequestEncoder::form()) {}

void HttpClient::send(const QString &method, const QString &location, const QVariant &parameters,
                      Success success, Failure failure) {
    auto built = encoder_.build(method, location, parameters);
    if (const HttpError *error = std::get_if<HttpError>(&built)) {
        QTimer::singleShot(0, QCoreApplication::instance(), [failure, error = *error] { failure(error); });
        return;
    }
    QNetworkReply *reply = start(std::get<HttpBuiltRequest>(built));
    connect(reply, &QNetworkReply::finished, reply, [reply, rule = rule_, success, failure] {
        reply->deleteLater();
        if (!receivedResponse(reply)) {
            failure(transferError(reply));
            return;
        }
        const HttpResponse response = responseOf(reply);
        const QByteArray body = reply->readAll();
        if (const auto error = judge(rule, response, body))
            failure(*error);
        else
            success(response, body);
    });
}
