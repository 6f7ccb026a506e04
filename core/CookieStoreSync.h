#pragma once

#include <QObject>

class HttpCookieJar;
class QWebEngineCookieStore;
class WebView;

// Keeps the HTTP clients' cookie jar and the web views' cookie store in step, both ways: a cookie
// that a response to a plugin's request sets is sent by the pages, and a cookie that a page gets
// is sent by the plugins. Neither side announces what it takes from the other, so nothing echoes.
class CookieStoreSync : public QObject {
    Q_OBJECT
public:
    // Starts the one process-wide sync when the view is a web engine view, or ChromiumCookieSync's
    // when it is a page of the run's Chromium (fake views of unit tests start nothing); later calls do
    // nothing.
    static void startFor(const WebView *view);

private:
    CookieStoreSync(HttpCookieJar *jar, QWebEngineCookieStore *store);
};
