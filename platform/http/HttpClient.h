#pragma once

#include "platform/http/HttpError.h"
#include "platform/http/HttpExchange.h"
#include "platform/http/HttpRequestEncoder.h"
#include "platform/http/HttpResponse.h"
#include "platform/http/HttpResponseRule.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// An HTTP client as the network plugins use it: a replaceable request encoder, a response rule,
// and exactly one continuation per request, run on the main thread. A request is fully built
// when send returns, so later changes to the encoder do not touch it. Server certificates are
// checked against the system's trust store and the host name; no certificate error is ignored.
// Every request passes the process's traffic hook (HttpTraffic) on its way.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using Success = std::function<void(const HttpResponse &response, const QByteArray &body)>;
    using Failure = std::function<void(const HttpError &error)>;

    explicit HttpClient(QObject *parent = nullptr);

    HttpRequestEncoder &requestEncoder() { return encoder_; }
    void setRequestEncoder(const HttpRequestEncoder &encoder) { encoder_ = encoder; }
    const HttpResponseRule &responseRule() const { return rule_; }
    void setResponseRule(const HttpResponseRule &rule) { rule_ = rule; }
    void setStandingHeader(const QString &name, const QString &value) {
        encoder_.setStandingHeader(name, value);
    }
    void setTimeout(double seconds) { encoder_.setTimeout(seconds); }
    // Who the following requests are sent for, as the traffic hook reports them.
    void setOrigin(const HttpRequestOrigin &origin) { origin_ = origin; }

    // Parameters are a JSON value; an invalid QVariant means none. The transfer goes on even
    // when the client is destroyed before it ends.
    void send(const QString &method, const QString &location, const QVariant &parameters, Success success,
              Failure failure);

private:
    HttpRequestEncoder encoder_;
    HttpResponseRule rule_;
    HttpRequestOrigin origin_;
};
