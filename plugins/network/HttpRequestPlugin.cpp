/*
 * Performs GET and POST requests for a page and reports the outcome as JSON text. ajax() validates
 * the arguments and the method, send() prepares the shared client and starts the request, and
 * received() or failed() answers the command later. The client's encoder, headers and timeout are
 * set anew before each request, so prepareEncoder() has to run before the client's send(). The
 * client itself is created in onInitialize(), which must come first.
 */
#include "plugins/network/HttpRequestPlugin.h"

#include "core/CookieStoreSync.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/NotificationCenter.h"
#include "plugins/network/AjaxArguments.h"

#include <QPointer>

namespace {

// Initialising this constant registers the plugin; "ajax" is the one action pages can call.
const bool registered = PluginRegistry::add<HttpRequestPlugin>(QStringLiteral("HttpRequest"),
                                                               {{"ajax", &HttpRequestPlugin::ajax}});

const QString formContentType = QStringLiteral("application/x-www-form-urlencoded");
const QString jsonContentType = QStringLiteral("application/json");
const QString contentTypeHeader = QStringLiteral("Content-Type");

// The code is written as a text, not a number: {"code":"200","returnValue":"..."}. Should the JSON
// not be writable, the result is an empty text.
QString resultText(const QString &code, const QString &returnValue) {
    const QVariantMap result{{QStringLiteral("code"), code}, {QStringLiteral("returnValue"), returnValue}};
    return JsonText::write(result).value_or(QString());
}

} // namespace

void HttpRequestPlugin::onInitialize() {
    CookieStoreSync::startFor(webView());
    httpManager_ = std::make_unique<HttpClient>();
    httpManager_->setResponseRule(HttpResponseRule::plain());
}

void HttpRequestPlugin::ajax(const PluginCommand &command) {
    QString problem;
    const std::optional<AjaxArguments> arguments = AjaxArguments::read(command, &problem);
    if (!arguments) {
        fail(command, problem);
        return;
    }
    // The method is matched without regard to case, so "post" is sent as "POST". Any other method
    // is refused before the client is touched.
    const QString method = arguments->method.toUpper();
    if (method != u"GET" && method != u"POST") {
        fail(command, QStringLiteral("invalid http method!"));
        return;
    }
    send(method, *arguments, command);
}

void HttpRequestPlugin::send(const QString &method, const AjaxArguments &arguments,
                             const PluginCommand &command) {
    prepareEncoder(arguments);
    httpManager_->setOrigin(
        {command.service, command.action, webView() ? webView()->url().toString() : QString()});
    // The request holds its plugin until the result is sent.
    const std::shared_ptr<ContainerPlugin> keepAlive = weak_from_this().lock();
    // Complements keepAlive, which is empty if no shared_ptr owns the plugin: the handlers then do
    // nothing once the plugin is deleted.
    const QPointer<HttpRequestPlugin> self(this);
    httpManager_->send(
        method, arguments.url, arguments.parameters,
        [keepAlive, self, command](const HttpResponse &response, const QByteArray &body) {
            if (self)
                self->received(command, response, body);
        },
        [keepAlive, self, command](const HttpError &error) {
            if (self)
                self->failed(command, error);
        });
}

// A new encoder for every request, so no header or timeout of an earlier request remains.
void HttpRequestPlugin::prepareEncoder(const AjaxArguments &arguments) {
    // An empty content type means a form.
    const QString type = arguments.contentType.isEmpty() ? formContentType : arguments.contentType;
    // Only this exact text selects the JSON encoder. Any other type gets a form-encoded body, sent
    // under the type the page named.
    if (type == jsonContentType) {
        httpManager_->setRequestEncoder(HttpRequestEncoder::json());
    } else {
        httpManager_->setRequestEncoder(HttpRequestEncoder::form());
        httpManager_->setStandingHeader(contentTypeHeader, type);
    }
    // Headers belong to the encoder chosen above, so they must be set after it; set earlier, they
    // would go with the encoder being replaced. toString() loses nothing, since
    // AjaxArguments::read() let only texts through.
    for (auto it = arguments.headers.begin(); it != arguments.headers.end(); ++it)
        httpManager_->setStandingHeader(it.key(), it.value().toString());
    // Read for each request, so a token renewed in the global variables takes effect at the next
    // call. With no token, no Authorization header is added here.
    const QString token = accessToken();
    if (!token.isEmpty())
        httpManager_->setStandingHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    // The division is done on integers before the conversion, so part seconds are dropped: 2500
    // gives 2.0 and 999 gives 0.0.
    httpManager_->setTimeout(double(arguments.timeoutMilliseconds / 1000));
}

QString HttpRequestPlugin::accessToken() const {
    LumoCoreViewController *core = lumoCoreVC();
    // Outside a page controller there is no variable store, and the request goes out without a
    // token.
    if (!core)
        return {};
    const QVariant token = core->globalVariable().value(LumoCoreViewController::accessTokenKey);
    // A stored value of another type counts as no token and is not converted to text.
    return token.metaType().id() == QMetaType::QString ? token.toString() : QString();
}

void HttpRequestPlugin::received(const PluginCommand &command, const HttpResponse &response,
                                 const QByteArray &body) {
    // fromUtf8() puts replacement characters in place of malformed bytes, so a body in another
    // encoding still reaches the page, though altered.
    const QString result = resultText(QString::number(response.statusCode), QString::fromUtf8(body));
    Log::print(QStringLiteral("回调ID:%@, 回调数据:%@"), {command.callbackId, result});
    succeed(command, result);
}

void HttpRequestPlugin::failed(const PluginCommand &command, const HttpError &error) {
    const QString description = error.fullDescription();
    Log::print(QStringLiteral("回调ID:%@, 错误信息:%@"), {command.callbackId, description});
    // A request can fail without an answer, so response is tested before its status is read. The
    // notification is posted before the command is failed below.
    if (error.response && error.response->statusCode == 401)
        NotificationCenter::defaultCenter().post(tokenExpiredNotification);
    // 0 marks a failure without an HTTP answer; the page then sees "code":"0".
    const int status = error.response ? error.response->statusCode : 0;
    // A failed request carries the same JSON shape as a success, whereas the refusals in ajax()
    // are plain sentences.
    fail(command, resultText(QString::number(status), description));
}
