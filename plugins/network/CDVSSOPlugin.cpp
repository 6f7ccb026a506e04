/*
 * Signs a user on with one HTTP GET and hands the key:value lines of the answer to the page as a
 * JSON object. login() checks the page's map, fills gaps from defaults and page settings, and
 * passes the query to get(). On success get() decodes the body strictly and parses it with
 * getDictionary(); on failure it masks the password in both the log line and the answer.
 * onInitialize() must have run first, because it creates the client that get() uses. The remaining
 * actions answer at once, without the network.
 */
#include "plugins/network/CDVSSOPlugin.h"

#include "core/ContainerViewController.h"
#include "core/CookieStoreSync.h"
#include "core/Log.h"
#include "platform/http/HttpFormQueryText.h"

#include <QPointer>
#include <QStringDecoder>
#include <QUrl>

namespace {

// Registration is a side effect of initialising this constant. The strings are the action names a
// command is matched by, so renaming one changes what pages must call.
const bool registered =
    PluginRegistry::add<CDVSSOPlugin>(QStringLiteral("SSO"), {{"login", &CDVSSOPlugin::login},
                                                              {"isLogined", &CDVSSOPlugin::isLogined},
                                                              {"logout", &CDVSSOPlugin::logout},
                                                              {"loginTicket", &CDVSSOPlugin::loginTicket},
                                                              {"serviceTicket", &CDVSSOPlugin::serviceTicket},
                                                              {"refreshToken", &CDVSSOPlugin::refreshToken}});

// Only a real text counts. A number, a null or a missing entry gives an empty string, which the
// callers treat as not given: a username of 42 is refused as missing.
QString member(const QVariantMap &map, const QString &name) {
    const QVariant value = map.value(name);
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

// An empty text falls back just like a missing one, so a page cannot blank out a setting by
// passing "".
QString orDefault(const QString &given, const QString &fallback) {
    return given.isEmpty() ? fallback : given;
}

// Gives the whole text or nothing; one malformed sequence rejects the body. The Stateless flag
// makes a sequence cut off at the end count as an error too, instead of being held for a next
// call.
std::optional<QString> strictUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs in this conversion to QString, so hasError() has to be asked after it.
    const QString text = decoder(bytes);
    return decoder.hasError() ? std::nullopt : std::optional<QString>(text);
}

// Neither the log nor the page may see the password, whatever a transfer error puts into its
// message or its failing location (where it stands form-escaped, as the location renders it).
QString withoutSecret(QString text, const QString &secret) {
    // Replacing an empty string would scatter the mask through the whole text.
    if (secret.isEmpty())
        return text;
    const QString masked = QStringLiteral("******");
    const QByteArray escaped = HttpFormQueryText::escape(secret);
    // Sends the escaped secret through QUrl to get the spelling a printed location uses, as QUrl
    // may render some escapes differently. The query reads "p=...", and mid(2) drops the "p=".
    const QString inLocation =
        QUrl(QStringLiteral("?p=") + QString::fromLatin1(escaped)).query(QUrl::FullyEncoded).mid(2);
    // The secret is masked as typed, form-escaped, as QUrl prints it and percent-encoded. For "a
    // b" the last of these is "a%20b", which a search for the typed form alone would miss.
    for (const QString &form : {secret, QString::fromLatin1(escaped), inLocation,
                                QString::fromLatin1(QUrl::toPercentEncoding(secret))})
        text.replace(form, masked);
    return text;
}

} // namespace

void CDVSSOPlugin::onInitialize() {
    CookieStoreSync::startFor(webView());
    httpManager_ = std::make_unique<HttpClient>();
    httpManager_->setResponseRule(HttpResponseRule::plain());
}

void CDVSSOPlugin::login(const PluginCommand &command) {
    const Argument<QVariantMap> argument = command.map(0);
    if (!argument) {
        fail(command, argument.error());
        return;
    }
    const QString username = member(*argument, QStringLiteral("username"));
    const QString password = member(*argument, QStringLiteral("password"));
    // The page's own server wins over the setting of its page controller; the path "/v2" is
    // appended below.
    const QString server =
        orDefault(member(*argument, QStringLiteral("ssoServerUrl")), setting(serverUrlSetting));
    // The checks report one problem at a time, in the order username, password, server.
    if (username.isEmpty() || password.isEmpty() || server.isEmpty()) {
        fail(command, username.isEmpty() ? QStringLiteral("login: username is required")
                      : password.isEmpty()
                          ? QStringLiteral("login: password is required")
                          : QStringLiteral("login: no sign-on server: give ssoServerUrl or set "
                                           "SsoServerUrl in container.xml"));
        return;
    }
    // Username and password are known to be filled in here. The client id falls back to a constant
    // but the secret to a setting, and a secret found in neither place goes into the query empty.
    const QVariantMap parameters{
        {QStringLiteral("credential_type"), QStringLiteral("password")},
        {QStringLiteral("username"), username},
        {QStringLiteral("password"), password},
        {QStringLiteral("openid.ex.client_id"),
         orDefault(member(*argument, QStringLiteral("clientId")), defaultClientId)},
        {QStringLiteral("openid.ex.client_secret"),
         orDefault(member(*argument, QStringLiteral("clientSecret")), setting(clientSecretSetting))},
        {QStringLiteral("openid.ex.get_oauth_access_token"), QStringLiteral("y")},
        {QStringLiteral("openid.ex.get_service_ticket"), QStringLiteral("y")},
        {QStringLiteral("openid.ex.get_spec_secret"), QStringLiteral("y")},
        {QStringLiteral("openid.mode"), QStringLiteral("checkid_setup")},
    };
    get(server + QStringLiteral("/v2"), parameters, command);
}

void CDVSSOPlugin::get(const QString &location, const QVariantMap &parameters, const PluginCommand &command) {
    httpManager_->setStandingHeader(QStringLiteral("X-Requested-With"), QStringLiteral("XMLHttpRequest"));
    // The page address is read at sending time and is empty when there is no web view.
    httpManager_->setOrigin(
        {command.service, command.action, webView() ? webView()->url().toString() : QString()});
    // Copied out because the failure handler needs it for masking, after the caller's parameters
    // are gone.
    const QString password = parameters.value(QStringLiteral("password")).toString();
    // The request holds its plugin until the result is sent.
    const std::shared_ptr<ContainerPlugin> keepAlive = weak_from_this().lock();
    // keepAlive is empty when no shared_ptr owns the plugin; this guarded pointer then lets the
    // handlers notice that it was deleted.
    const QPointer<CDVSSOPlugin> self(this);
    httpManager_->send(
        QStringLiteral("GET"), location, parameters,
        [keepAlive, self, command](const HttpResponse &, const QByteArray &body) {
            if (!self)
                return;
            // A body that is not valid UTF-8 is read as an empty text and so gives an empty
            // object, still reported as a success.
            const QMap<QString, QString> answer = getDictionary(strictUtf8(body).value_or(QString()));
            QVariantMap object;
            for (auto it = answer.begin(); it != answer.end(); ++it)
                object.insert(it.key(), it.value());
            self->succeedWithJsonText(command, object);
        },
        [keepAlive, self, command, password](const HttpError &error) {
            if (!self)
                return;
            Log::print(QStringLiteral("回调ID:%@, 错误信息:%@"),
                       {command.callbackId, withoutSecret(error.message, password)});
            self->fail(command, withoutSecret(error.fullDescription(), password));
        });
}

QMap<QString, QString> CDVSSOPlugin::getDictionary(const QString &response) {
    QMap<QString, QString> answer;
    QStringList lines = response.split(u'\n');
    // A text without a line feed splits into one piece and holds no finished line.
    if (lines.size() < 2)
        return answer;
    // Drops what follows the last line feed: an empty piece or an unterminated line. "a:1\nb:2"
    // therefore yields only a = 1.
    lines.removeLast();
    for (const QString &line : lines) {
        // A value may hold colons of its own (a location, a time); only the first one separates.
        const qsizetype colon = line.indexOf(u':');
        // A line without a colon is skipped. "url:x:y" gives the key "url" and the value "x:y";
        // neither side is trimmed.
        if (colon >= 0)
            answer.insert(line.left(colon), line.mid(colon + 1));
    }
    return answer;
}

void CDVSSOPlugin::isLogined(const PluginCommand &command) {
    // The answer is the text "true", not a boolean, and does not depend on an earlier login().
    succeed(command, QStringLiteral("true"));
}

void CDVSSOPlugin::logout(const PluginCommand &command) {
    succeed(command, QStringLiteral("success"));
}

void CDVSSOPlugin::loginTicket(const PluginCommand &command) {
    succeed(command, QString());
}

void CDVSSOPlugin::serviceTicket(const PluginCommand &command) {
    succeed(command, QString());
}

void CDVSSOPlugin::refreshToken(const PluginCommand &command) {
    succeed(command, QString());
}

QString CDVSSOPlugin::setting(const QString &name) const {
    const ContainerViewController *page = viewController();
    // Without a page controller the result is empty, which login() treats as a setting that was
    // not made.
    return page ? page->settings().value(name) : QString();
}
