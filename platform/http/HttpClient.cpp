/*
 * Builds a request with the client's encoder and starts an exchange for it with the current origin
 * and response rule.
 */
#include "platform/http/HttpClient.h"

#include <QCoreApplication>
#include <QTimer>

HttpClient::HttpClient(QObject *parent) : QObject(parent), encoder_(HttpRequestEncoder::form()) {}

void HttpClient::send(const QString &method, const QString &location, const QVariant &parameters,
                      Success success, Failure failure) {
    auto built = encoder_.build(method, location, parameters);
    if (const HttpError *error = std::get_if<HttpError>(&built)) {
        // Deferred so that failure never runs before send() returns, and tied to the application
        // so that it still arrives when the client is gone.
        QTimer::singleShot(0, QCoreApplication::instance(), [failure, error = *error] { failure(error); });
        return;
    }
    HttpExchange::start(std::get<HttpBuiltRequest>(built), origin_,
                        {std::move(success), std::move(failure), rule_});
}
