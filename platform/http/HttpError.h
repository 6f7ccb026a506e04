#pragma once

#include "platform/http/HttpResponse.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The error of a failed request: a transfer that ended without a response (URL-loading domain),
// a request that could not be built, or a response that the client's rule does not accept.
struct HttpError {
    QString domain;
    int code = 0;
    QString message;
    QUrl failingUrl;
    std::optional<HttpResponse> response;
    std::optional<QByteArray> body;
    std::shared_ptr<const HttpError> underlying;

    // Domain, code and message, then every other item present.
    QString fullDescription() const;

    static const QString urlLoadingDomain;
    static const QString requestDomain;
    static const QString responseDomain;

    // Codes of the URL-loading and response-validation domains.
    enum Code {
        Unknown = -1,
        Cancelled = -999,
        BadUrl = -1000,
        TimedOut = -1001,
        UnsupportedUrl = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        ConnectionLost = -1005,
        NotConnectedToInternet = -1009,
        TooManyRedirects = -1007,
        BadServerResponse = -1011,
        CannotDecodeContent = -1016,
        SecureConnectionFailed = -1200,
        ServerCertificateUntrusted = -1202,
    };
    // Codes of the request domain: the request could not be built.
    enum RequestCode {
        InvalidHeader = 1,
        UnwritableParameters = 2,
    };
};
