#include "plugins/network/HttpRequestPlugin.h"

#include "core/CookieStoreSync.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/NotificationCenter.h"
#include "plugins/network/AjaxArguments.h"

#include <QPointer>

LUMO_REGISTER_PLUGIN(HttpRequestPlugin)

namespace {

const QString formContentType = QStringLiteral("application/x-www-form-urlencoded");
const QString jsonContentType = QStringLiteral("application/json");
const QString contentTypeHeader = QStringLiteral("Content-Type");

QString resultText(const QString &code, const QString &returnValue) {
    const QVariantMap result{{QStringLiteral("code"), code}, {QStringLiteral("returnValue"), returnValue}};
    return JsonText::write(result).value_or(QString());
}

} // namespace

void HttpRequestPlugin::onInitialize() {
    CookieStoreSync::startFor(webView());
    httpManager_ = std::make_unique<HttpClient>();
    httpManager_->setResponseRule(HttpResponseRule::plain());

    WSDLManager_ = std::make_unique<HttpClient>();
    WSDLManager_->setStandingHeader(contentTypeHeader, QStringLiteral("text/xml;charset=utf-8"));
    WSDLManager_->setResponseRule(
        {200, 299, QStringList{QStringLiteral("text/html"), QStringLiteral("text/plain"), jsonContentType}});
}

void HttpRequestPlugin::ajax(const PluginCommand &command) {
    QString problem;
    const auto arguments = AjaxArguments::read(command, &problem);
    if (!arguments) {
        sendResult(PluginResult::withStatus(PluginResult::ERROR, problem), command.callbackId);
        return;
    }
    const QString method = arguments->method.toUpper();
    if (method == u"GET")
        get(arguments->url, arguments->parameters, arguments->timeoutMilliseconds, arguments->headers,
            arguments->contentType, command.callbackId);
    else if (method == u"POST")
        post(arguments->url, arguments->parameters, arguments->timeoutMilliseconds, arguments->headers,
             arguments->contentType, command.callbackId);
    else
        sendResult(PluginResult::withStatus(PluginResult::ERROR, QStringLiteral("invalid http method!")),
                   command.callbackId);
}

void HttpRequestPlugin::get(const QString &url, const QVariant &parameters, qint64 timeoutMilliseconds,
                            const QVariantMap &headers, const QString &contentType,
                            const QString &callbackId) {
    send(QStringLiteral("GET"), url, parameters, timeoutMilliseconds, headers, contentType, callbackId);
}

void HttpRequestPlugin::post(const QString &url, const QVariant &parameters, qint64 timeoutMilliseconds,
                             const QVariantMap &headers, const QString &contentType,
                             const QString &callbackId) {
    send(QStringLiteral("POST"), url, parameters, timeoutMilliseconds, headers, contentType, callbackId);
}

void HttpRequestPlugin::send(const QString &method, const QString &url, const QVariant &parameters,
                             qint64 timeoutMilliseconds, const QVariantMap &headers,
                             const QString &contentType, const QString &callbackId) {
    prepareEncoder(timeoutMilliseconds, headers, contentType);
    // The request holds its plugin until the result is sent.
    const std::shared_ptr<ContainerPlugin> keepAlive = weak_from_this().lock();
    const QPointer<HttpRequestPlugin> self(this);
    httpManager_->send(
        method, url, parameters,
        [keepAlive, self, callbackId](const HttpResponse &response, const QByteArray &body) {
            if (self)
                self->succeed(callbackId, response, body);
        },
        [keepAlive, self, callbackId](const HttpError &error) {
            if (self)
                self->fail(callbackId, error);
        });
}

// A new encoder for every request, so no header or timeout of an earlier request remains.
void HttpRequestPlugin::prepareEncoder(qint64 timeoutMilliseconds, const QVariantMap &headers,
                                       const QString &contentType) {
    const QString type = contentType.isEmpty() ? formContentType : contentType;
    if (type == jsonContentType) {
        httpManager_->setRequestEncoder(HttpRequestEncoder::json());
    } else {
        httpManager_->setRequestEncoder(HttpRequestEncoder::form());
        httpManager_->setStandingHeader(contentTypeHeader, type);
    }
    for (auto it = headers.begin(); it != headers.end(); ++it)
        httpManager_->setStandingHeader(it.key(), it.value().toString());
    const QString token = accessToken();
    if (!token.isEmpty())
        httpManager_->setStandingHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    httpManager_->setTimeout(double(timeoutMilliseconds / 1000));
}

QString HttpRequestPlugin::accessToken() const {
    LumoCoreViewController *core = lumoCoreVC();
    if (!core)
        return {};
    const QVariant token = core->globalVariable().value(LumoCoreViewController::accessTokenKey);
    return token.metaType().id() == QMetaType::QString ? token.toString() : QString();
}

void HttpRequestPlugin::succeed(const QString &callbackId, const HttpResponse &response,
                                const QByteArray &body) {
    const QString result = resultText(QString::number(response.statusCode), QString::fromUtf8(body));
    Log::print(QStringLiteral("回调ID:%@, 回调数据:%@"), {callbackId, result});
    sendResult(PluginResult::withStatus(PluginResult::OK, result), callbackId);
}

void HttpRequestPlugin::fail(const QString &callbackId, const HttpError &error) {
    const QString description = error.fullDescription();
    Log::print(QStringLiteral("回调ID:%@, 错误信息:%@"), {callbackId, description});
    if (error.response && error.response->statusCode == 401)
        NotificationCenter::defaultCenter().post(tokenExpiredNotification);
    const int status = error.response ? error.response->statusCode : 0;
    sendResult(
        PluginResult::withStatus(PluginResult::ERROR, resultText(QString::number(status), description)),
        callbackId);
}
