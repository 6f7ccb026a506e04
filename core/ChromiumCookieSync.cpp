/*
 * Carries cookie changes between the HTTP clients' jar and the browser. Jar signals are written to
 * the browser at once and noted in known_; browser changes are found by reading all its cookies
 * and comparing them with known_. Because a reading is asynchronous, jar changes made during it
 * are remembered by key, and for those keys the reading is ignored. At most one reading is awaited
 * at a time, and requests made meanwhile are merged into one that follows.
 */
#include "core/ChromiumCookieSync.h"

#include "platform/chromium/DevToolsClient.h"
#include "platform/http/HttpCookieJar.h"
#include "platform/http/HttpNetwork.h"
#include "platform/storage/BuiltInText.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>

namespace {

// Read in both directions. The default policy is not listed, so looking up its name gives an empty
// string and toProtocol leaves the field out.
const QHash<QString, QNetworkCookie::SameSite> &sameSiteNames() {
    static const QHash<QString, QNetworkCookie::SameSite> names{
        {QStringLiteral("Strict"), QNetworkCookie::SameSite::Strict},
        {QStringLiteral("Lax"), QNetworkCookie::SameSite::Lax},
        {QStringLiteral("None"), QNetworkCookie::SameSite::None}};
    return names;
}

// Header names are compared without regard to case, since servers and HTTP versions spell them
// differently.
bool setsCookie(const QJsonObject &headers) {
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(QLatin1String("set-cookie"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

const QString &ChromiumCookieSync::pageScript() {
    static const QString script = BuiltInText::read(QStringLiteral(":/lumo/core/js/cookies.js"));
    return script;
}

void ChromiumCookieSync::startFor(DevToolsClient &client) {
    static bool started = false;
    if (started)
        return;
    started = true;
    // The jar is the parent and so owns the sync. The client is held by reference and must outlive
    // it.
    new ChromiumCookieSync(HttpNetwork::cookieJar(), client);
}

ChromiumCookieSync::ChromiumCookieSync(HttpCookieJar *jar, DevToolsClient &client)
    : QObject(jar), jar_(jar), client_(client) {
    // Connected before the first exchange, so no change of the jar falls between copying its
    // cookies and listening.
    connect(jar, &HttpCookieJar::cookieGained, this, &ChromiumCookieSync::setInBrowser);
    connect(jar, &HttpCookieJar::cookieLost, this, &ChromiumCookieSync::removeFromBrowser);
    connect(&client, &DevToolsClient::eventReceived, this, &ChromiumCookieSync::eventReceived);
    connect(&client, &DevToolsClient::reopened, this, &ChromiumCookieSync::startInBrowser);
    startInBrowser();
}

// The jar's cookies go to the browser (again, when it was started again: it lost its session
// cookies), then the browser's are read.
void ChromiumCookieSync::startInBrowser() {
    known_.clear();
    changedWhileReading_.clear();
    // A browser that went away may never answer the reading under way. Left true, this flag would
    // make each later reading only mark itself as wanted.
    reading_ = false;
    readAgain_ = false;
    // Sent before the reading below is asked for, and entered in known_, so cookies the browser
    // already shows unchanged are not handed back to the jar.
    for (const QNetworkCookie &cookie : jar_->cookies())
        setInBrowser(cookie);
    readBrowserCookies();
}

QNetworkCookie ChromiumCookieSync::fromProtocol(const QJsonObject &cookie) {
    QNetworkCookie result(cookie.value(QStringLiteral("name")).toString().toUtf8(),
                          cookie.value(QStringLiteral("value")).toString().toUtf8());
    result.setDomain(cookie.value(QStringLiteral("domain")).toString());
    result.setPath(cookie.value(QStringLiteral("path")).toString());
    result.setSecure(cookie.value(QStringLiteral("secure")).toBool());
    result.setHttpOnly(cookie.value(QStringLiteral("httpOnly")).toBool());
    // A missing or unknown name becomes the default policy.
    result.setSameSitePolicy(sameSiteNames().value(cookie.value(QStringLiteral("sameSite")).toString(),
                                                   QNetworkCookie::SameSite::Default));
    // A cookie without an expiry date is a session cookie to Qt, so the date is set only for the
    // others. Fractions of a second are cut off.
    if (!cookie.value(QStringLiteral("session")).toBool())
        result.setExpirationDate(QDateTime::fromSecsSinceEpoch(
            qint64(cookie.value(QStringLiteral("expires")).toDouble()), Qt::UTC));
    return result;
}

// A cookie of one host only is given by its location; one of a domain by the domain.
QJsonObject ChromiumCookieSync::toProtocol(const QNetworkCookie &cookie) {
    // An empty path is sent as "/", the same reading keyOf uses, so both speak of the same cookie.
    const QString path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    QJsonObject param{{QStringLiteral("name"), QString::fromUtf8(cookie.name())},
                      {QStringLiteral("value"), QString::fromUtf8(cookie.value())},
                      {QStringLiteral("path"), path},
                      {QStringLiteral("secure"), cookie.isSecure()},
                      {QStringLiteral("httpOnly"), cookie.isHttpOnly()}};
    if (cookie.domain().startsWith(QLatin1Char('.'))) {
        param.insert(QStringLiteral("domain"), cookie.domain());
    } else {
        QUrl url;
        url.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
        url.setHost(cookie.domain());
        url.setPath(path);
        param.insert(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
    }
    const QString sameSite = sameSiteNames().key(cookie.sameSitePolicy());
    if (!sameSite.isEmpty())
        param.insert(QStringLiteral("sameSite"), sameSite);
    if (!cookie.isSessionCookie())
        param.insert(QStringLiteral("expires"), double(cookie.expirationDate().toSecsSinceEpoch()));
    return param;
}

// The domain keeps its leading dot, so a cookie of "example.test" and one of ".example.test" are
// two entries. The line breaks keep the three parts apart.
QString ChromiumCookieSync::keyOf(const QNetworkCookie &cookie) {
    const QString path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    return QString::fromUtf8(cookie.name()) + QLatin1Char('\n') + cookie.domain() + QLatin1Char('\n') + path;
}

// Both triggers only say that something may have changed; what did is worked out in take().
void ChromiumCookieSync::eventReceived(const QString &, const QString &method, const QJsonObject &params) {
    if ((method == QLatin1String("Network.responseReceivedExtraInfo") &&
         setsCookie(params.value(QStringLiteral("headers")).toObject())) ||
        (method == QLatin1String("Runtime.bindingCalled") &&
         params.value(QStringLiteral("name")).toString() == QLatin1String(bindingName)))
        readBrowserCookies();
}

void ChromiumCookieSync::setInBrowser(const QNetworkCookie &cookie) {
    if (cookie.domain().isEmpty())
        return;
    // known_ is updated without waiting for the browser's reply, so the next reading does not take
    // the jar's own cookie for news.
    noteChange(keyOf(cookie));
    known_.insert(keyOf(cookie), cookie);
    client_.send(QStringLiteral("Storage.setCookies"),
                 {{QStringLiteral("cookies"), QJsonArray{toProtocol(cookie)}}});
}

// A cookie set with an expiry in the past replaces the browser's and is not kept.
void ChromiumCookieSync::removeFromBrowser(const QNetworkCookie &cookie) {
    if (cookie.domain().isEmpty())
        return;
    noteChange(keyOf(cookie));
    known_.remove(keyOf(cookie));
    QJsonObject param = toProtocol(cookie);
    // One second after the start of 1970. The name, path and domain or location stay as they were
    // set, so this hits the same cookie.
    param.insert(QStringLiteral("expires"), 1.0);
    client_.send(QStringLiteral("Storage.setCookies"), {{QStringLiteral("cookies"), QJsonArray{param}}});
}

// Needed only while a reading is awaited; one asked for later is sent after the change itself.
void ChromiumCookieSync::noteChange(const QString &key) {
    if (reading_)
        changedWhileReading_.insert(key);
}

// One reading at a time; a change told meanwhile reads once more after it.
void ChromiumCookieSync::readBrowserCookies() {
    // However many changes arrive during a reading, one more reading covers them all.
    if (reading_) {
        readAgain_ = true;
        return;
    }
    reading_ = true;
    // The reply may come after the sync is gone, so the callback holds a guarded pointer.
    QPointer<ChromiumCookieSync> self(this);
    client_.send(QStringLiteral("Storage.getCookies"), {}, {},
                 [self](const QJsonObject &result, const QString &error) {
                     if (!self)
                         return;
                     // Cleared before the follow-up reading, which would otherwise just set
                     // readAgain_ and return.
                     self->reading_ = false;
                     // A failed reading must not reach take(): its empty list would drop every
                     // known cookie from the jar.
                     if (error.isEmpty())
                         self->take(result.value(QStringLiteral("cookies")).toArray());
                     if (std::exchange(self->readAgain_, false))
                         self->readBrowserCookies();
                 });
}

void ChromiumCookieSync::take(const QJsonArray &cookies) {
    const QSet<QString> changed = std::exchange(changedWhileReading_, {});
    QHash<QString, QNetworkCookie> now;
    for (const QJsonValue &value : cookies) {
        const QNetworkCookie cookie = fromProtocol(value.toObject());
        const QString key = keyOf(cookie);
        if (changed.contains(key))
            continue;
        now.insert(key, cookie);
        // The raw form covers value and attributes, so a changed expiry alone is passed on, while
        // an identical cookie is left alone.
        if (!known_.contains(key) || known_.value(key).toRawForm() != cookie.toRawForm())
            jar_->adoptCookie(cookie);
    }
    // Keys changed during the reading keep the jar's version. One the jar set is still in known_
    // and is carried over; one it removed is in neither map and stays out. Any other known cookie
    // missing from the reading was lost by the browser and leaves the jar.
    for (auto it = known_.begin(); it != known_.end(); ++it) {
        if (changed.contains(it.key()))
            now.insert(it.key(), it.value());
        else if (!now.contains(it.key()))
            jar_->dropCookie(it.value());
    }
    known_ = std::move(now);
}
