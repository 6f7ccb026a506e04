/*
 * Stores or removes a response's cookies one by one and signals each change; adoptCookie() and
 * dropCookie() go straight to the base jar and stay silent.
 */
#include "platform/http/HttpCookieJar.h"

#include <QDateTime>

bool HttpCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) {
    bool stored = false;
    for (QNetworkCookie cookie : cookies) {
        // Fills in a missing domain and path from the URL, which the later check and the match for
        // deletion need.
        cookie.normalize(url);
        if (!validateCookie(cookie, url))
            continue;
        const bool expired =
            !cookie.isSessionCookie() && cookie.expirationDate() < QDateTime::currentDateTimeUtc();
        if (expired) {
            if (deleteCookie(cookie))
                emit cookieLost(cookie);
        } else if (insertCookie(cookie)) {
            stored = true;
            emit cookieGained(cookie);
        }
    }
    return stored;
}

void HttpCookieJar::adoptCookie(const QNetworkCookie &cookie) {
    insertCookie(cookie);
}

void HttpCookieJar::dropCookie(const QNetworkCookie &cookie) {
    deleteCookie(cookie);
}
