#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QObject>
#include <QSet>
#include <QString>

class DevToolsClient;
class HttpCookieJar;

// Keeps the HTTP clients' cookie jar and the run's Chromium in step, both ways, as CookieStoreSync does
// on the other engine. Cookies the jar gains or loses are set in the browser (Storage.setCookies, a
// past expiry to remove one). Chromium tells no cookie changes: its cookies are read again
// (Storage.getCookies) when a page's response sets one or a page's script writes document.cookie,
// and what changed since the last reading goes to the jar, which announces none of it, so nothing echoes.
class ChromiumCookieSync : public QObject {
    Q_OBJECT
public:
    // The binding the page-side watcher calls after each write of document.cookie.
    static constexpr char bindingName[] = "__lumoCookies";
    // The page-side watcher, run at the creation of every document.
    static const QString &pageScript();

    // Starts the one process-wide sync on the browser's client; later calls do nothing.
    static void startFor(DevToolsClient &client);

    // The protocol's Cookie objects and CookieParam, to and from the jar's cookies.
    static QNetworkCookie fromProtocol(const QJsonObject &cookie);
    static QJsonObject toProtocol(const QNetworkCookie &cookie);

private:
    ChromiumCookieSync(HttpCookieJar *jar, DevToolsClient &client);
    void startInBrowser();
    void eventReceived(const QString &sessionId, const QString &method, const QJsonObject &params);
    void setInBrowser(const QNetworkCookie &cookie);
    void noteChange(const QString &key);
    void removeFromBrowser(const QNetworkCookie &cookie);
    void readBrowserCookies();
    void take(const QJsonArray &cookies);
    static QString keyOf(const QNetworkCookie &cookie);

    HttpCookieJar *jar_;
    DevToolsClient &client_;
    // The browser's cookies as last read or set, by name, domain and path.
    QHash<QString, QNetworkCookie> known_;
    bool reading_ = false;
    bool readAgain_ = false;
    // Cookies the jar set or removed while a reading was on its way: that reading may not show them yet.
    QSet<QString> changedWhileReading_;
};
