/*
 * Joins the HTTP clients' cookie jar to the web engine's cookie store with signals in both
 * directions. startFor chooses the sync by the view's type, and the object made here is a child of
 * the jar, so it lives as long as the jar does.
 */
#include "core/CookieStoreSync.h"

#include "core/ChromiumCookieSync.h"
#include "core/ChromiumWebView.h"
#include "core/WebEngineWebView.h"
#include "platform/chromium/ChromiumBrowser.h"
#include "platform/http/HttpNetwork.h"

#include <QCoreApplication>
#include <QWebEngineCookieStore>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

void CookieStoreSync::startFor(const WebView *view) {
    if (ChromiumBrowser *browser = ChromiumBrowser::shared();
        browser && qobject_cast<const ChromiumWebView *>(view)) {
        ChromiumCookieSync::startFor(browser->client());
        return;
    }
    static bool started = false;
    if (started || !qobject_cast<const WebEngineWebView *>(view))
        return;
    // Set only once a real web engine view arrives, so an earlier call with another kind of view
    // does not use up the single start.
    started = true;
    new CookieStoreSync(HttpNetwork::cookieJar(), QQuickWebEngineProfile::defaultProfile()->cookieStore());
}

CookieStoreSync::CookieStoreSync(HttpCookieJar *jar, QWebEngineCookieStore *store) : QObject(jar) {
    connect(jar, &HttpCookieJar::cookieGained, store,
            [store](const QNetworkCookie &cookie) { store->setCookie(cookie); });
    connect(jar, &HttpCookieJar::cookieLost, store,
            [store](const QNetworkCookie &cookie) { store->deleteCookie(cookie); });
    connect(store, &QWebEngineCookieStore::cookieAdded, jar, &HttpCookieJar::adoptCookie);
    connect(store, &QWebEngineCookieStore::cookieRemoved, jar, &HttpCookieJar::dropCookie);
    // Cookies already in the jar raise no cookieGained, so they are copied by hand.
    for (const QNetworkCookie &cookie : jar->cookies())
        store->setCookie(cookie);
    // Stored cookies are announced through cookieAdded, so this must follow the connections above.
    store->loadAllCookies();
}
