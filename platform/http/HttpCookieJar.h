#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QUrl>

// The process-wide cookie jar of the HTTP clients. It announces the cookies that responses set or
// expire, and takes cookies from the web views' store without announcing them again, so the two
// stores can be kept in step without echoing each other.
class HttpCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;

    // From the other store: stored or removed silently.
    void adoptCookie(const QNetworkCookie &cookie);
    void dropCookie(const QNetworkCookie &cookie);
    QList<QNetworkCookie> cookies() const { return allCookies(); }

signals:
    void cookieGained(const QNetworkCookie &cookie);
    void cookieLost(const QNetworkCookie &cookie);
};
