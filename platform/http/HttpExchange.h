#pragma once

#include "platform/http/HttpError.h"
#include "platform/http/HttpRequestEncoder.h"
#include "platform/http/HttpResponse.h"
#include "platform/http/HttpResponseRule.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Who sent a request: the plugin and action, and the page the action came from.
struct HttpRequestOrigin {
    QString plugin;
    QString action;
    QString page;
};

// A request as it left the client, with an identity unique in the process.
struct HttpRequestRecord {
    quint64 id = 0;
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    HttpRequestOrigin origin;
    QDateTime started;
    int timeoutMs = 0;
};

// One request of the native client on its way: the traffic hook (HttpTraffic) sees it before the
// network does and may answer it as a server would, fail it as a network would, or let it go on.
// It is answered exactly once; every outcome reaches the client's continuations on the main thread.
class HttpExchange : public std::enable_shared_from_this<HttpExchange> {
public:
    using Success = std::function<void(const HttpResponse &response, const QByteArray &body)>;
    using Failure = std::function<void(const HttpError &error)>;
    struct Outcome {
        Success success;
        Failure failure;
        HttpResponseRule rule;
    };

    static constexpr int maxRedirects = 20;

    // Hands a built request to the traffic hook, and to the network when the hook leaves it.
    static void start(const HttpBuiltRequest &built, const HttpRequestOrigin &origin, Outcome outcome,
                      int redirectsLeft = maxRedirects);
    // The error a transfer ends with for "failed", "timedOut", "offline" or "refused"; nothing for
    // another reason.
    static std::optional<HttpError> abortError(const QString &reason, const QUrl &url);
    static QStringList abortReasons();

    const HttpRequestRecord &request() const { return record_; }
    bool isDecided() const { return decided_; }

    // Each decides the request once and answers true; a later call changes nothing and answers
    // false. A redirection answered here is followed as the network's would be.
    bool fulfil(int status, const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body);
    bool continueToNetwork();
    bool abort(const HttpError &error);

private:
    HttpExchange(const HttpBuiltRequest &built, const HttpRequestOrigin &origin, Outcome outcome,
                 int redirectsLeft);

    void sendOnWire();
    void deliver(const HttpResponse &response, const QByteArray &body);
    void deliverFailure(const HttpError &error);
    void later(qint64 ms, std::function<void(HttpExchange &)> step);
    void followRedirect(const HttpResponse &response);

    HttpBuiltRequest built_;
    HttpRequestRecord record_;
    Outcome outcome_;
    int redirectsLeft_;
    bool decided_ = false;
    QElapsedTimer clock_;
};
