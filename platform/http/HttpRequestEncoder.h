#pragma once

#include "platform/http/HttpError.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QVariant>

#include <optional>
#include <variant>

// A request ready for the wire: the method in upper case, the request with its headers and timeout, and a
// body for methods that carry one.
struct HttpBuiltRequest {
    QByteArray method;
    QNetworkRequest request;
    std::optional<QByteArray> body;
};

// Turns a method, a location and parameters into a request. A new encoder holds the standard
// "Accept-Language" and "User-Agent" headers of the current device and application.
class HttpRequestEncoder {
public:
    enum class Kind { Form, Json };

    static constexpr int defaultTimeoutMilliseconds = 60000;

    static HttpRequestEncoder form();
    static HttpRequestEncoder json();

    Kind kind() const { return kind_; }

    // Replaces the value of a header of exactly that name, or adds one.
    void setStandingHeader(const QString &name, const QString &value);
    // Seconds; zero or less leaves the default of 60 seconds.
    void setTimeout(double seconds) { timeoutSeconds_ = seconds; }

    // Parameters are a JSON value; an invalid QVariant means none were given.
    std::variant<HttpBuiltRequest, HttpError> build(const QString &method, const QString &location,
                                                    const QVariant &parameters) const;

private:
    struct Header {
        QString name;
        QString value;
        quint64 setOrder;
    };

    explicit HttpRequestEncoder(Kind kind);
    void applyHeaders(QNetworkRequest &request) const;
    int timeoutMilliseconds() const;

    Kind kind_;
    QList<Header> headers_;
    quint64 setCount_ = 0;
    std::optional<double> timeoutSeconds_;
};
