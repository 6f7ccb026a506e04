#pragma once

#include "core/LumoPlugin.h"
#include "platform/http/HttpClient.h"

#include <QString>

#include <memory>

// GET and POST requests from a page, with the access token of the global variable store as a
// bearer token. The page gets {"code", "returnValue"} as JSON text; a 401 answer also tells the
// process that the token has expired ("zkAppAccessTokenExpired").
struct AjaxArguments;

class HttpRequestPlugin : public LumoPlugin {
    Q_OBJECT
public:
    static inline const QString tokenExpiredNotification = QStringLiteral("zkAppAccessTokenExpired");

    void onInitialize() override;

    // url, parameters, method, (unused), content type, headers, timeout in milliseconds
    void ajax(const PluginCommand &command);

    HttpClient *httpManager() const { return httpManager_.get(); }

private:
    void send(const QString &method, const AjaxArguments &arguments, const PluginCommand &command);
    void prepareEncoder(const AjaxArguments &arguments);
    QString accessToken() const;
    void received(const PluginCommand &command, const HttpResponse &response, const QByteArray &body);
    void failed(const PluginCommand &command, const HttpError &error);

    std::unique_ptr<HttpClient> httpManager_;
};
