/*
 * Relays the stages of a request to observers as Qt signals, from one process-wide object.
 */
#include "platform/http/HttpTraffic.h"

HttpTraffic &HttpTraffic::shared() {
    static HttpTraffic traffic;
    return traffic;
}

// Observers hear of a request before the interceptor can decide it; with no interceptor set the
// answer is false.
bool HttpTraffic::offer(const std::shared_ptr<HttpExchange> &exchange) {
    emit requested(exchange->request());
    return interceptor_ && interceptor_(exchange);
}

void HttpTraffic::reportResponse(const HttpRequestRecord &request, const HttpResponse &response,
                                 const QByteArray &body, qint64 elapsedMs) {
    emit responded(request, response, body, elapsedMs);
}

void HttpTraffic::reportFailure(const HttpRequestRecord &request, const HttpError &error, qint64 elapsedMs) {
    emit failed(request, error, elapsedMs);
}
