#pragma once

#include "platform/http/HttpConditions.h"
#include "platform/http/HttpError.h"
#include "platform/http/HttpExchange.h"
#include "platform/http/HttpResponse.h"

#include <QObject>

#include <functional>
#include <memory>

// Every request of the native HTTP client passes here, on the main thread: observers see it
// leave and end, one interceptor may take it before the network does, and the network
// conditions apply to what goes on to the network.
class HttpTraffic : public QObject {
    Q_OBJECT
public:
    // Answers true when it has taken the exchange (it then decides it, now or later).
    using Interceptor = std::function<bool(const std::shared_ptr<HttpExchange> &exchange)>;

    static HttpTraffic &shared();

    void setInterceptor(Interceptor interceptor) { interceptor_ = std::move(interceptor); }
    void setConditions(const HttpConditions &conditions) { conditions_ = conditions; }
    const HttpConditions &conditions() const { return conditions_; }

    quint64 nextId() { return ++lastId_; }
    // Called by HttpExchange: tells the observers, then offers the exchange to the interceptor.
    bool offer(const std::shared_ptr<HttpExchange> &exchange);
    void reportResponse(const HttpRequestRecord &request, const HttpResponse &response,
                        const QByteArray &body, qint64 elapsedMs);
    void reportFailure(const HttpRequestRecord &request, const HttpError &error, qint64 elapsedMs);

signals:
    void requested(const HttpRequestRecord &request);
    void responded(const HttpRequestRecord &request, const HttpResponse &response, const QByteArray &body,
                   qint64 elapsedMs);
    void failed(const HttpRequestRecord &request, const HttpError &error, qint64 elapsedMs);

private:
    Interceptor interceptor_;
    HttpConditions conditions_;
    quint64 lastId_ = 0;
};
