#pragma once

#include "core/LumoPlugin.h"
#include "platform/http/HttpClient.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// GET and POST requests from a page, with the access token of the global variable store as a
// bearer token. The page gets {"code", "returnValue"} as JSON text; a 401 answer also tells the
// process that the token has expired ("zkAppAccessTokenExpired").
class HttpRequestPlugin : public LumoPlugin {
    Q_OBJECT
public:
    static inline const QString tokenExpiredNotification = QStringLiteral("zkAppAccessTokenExpired");

    void onInitialize() override;

    // url, parameters, method, (unused), content type, headers, timeout in milliseconds
    Q_INVOKABLE void ajax(const PluginCommand &command);

    void get(const QString &url, const QVariant &parameters, qint64 timeoutMilliseconds,
             const QVariantMap &headers, const QString &contentType, const QString &callbackId);
    void post(const QString &url, const QVariant &parameters, qint64 timeoutMilliseconds,
              const QVariantMap &headers, const QString &contentType, const QString &callbackId);

    HttpClient *httpManager() const { return httpManager_.get(); }
    // Prepared for XML requests; nothing sends through it.
    HttpClient *WSDLManager() const { return WSDLManager_.get(); }

private:
    void send(const QString &method, const QString &url, const QVariant &parameters,
              qint64 timeoutMilliseconds, const QVariantMap &headers, const QString &contentType,
              const QString &callbackId);
    void prepareEncoder(qint64 timeoutMilliseconds, const QVariantMap &headers, const QString &contentType);
    QString accessToken() const;
    void succeed(const QString &callbackId, const HttpResponse &response, const QByteArray &body);
    void fail(const QString &callbackId, const HttpError &error);

    std::unique_ptr<HttpClient> httpManager_;
    std::unique_ptr<HttpClient> WSDLManager_;
};
