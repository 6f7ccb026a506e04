#pragma once

#include "platform/http/HttpCookieJar.h"

#include <QNetworkAccessManager>

// The one network access manager every HTTP client of the process sends through, on the main
// thread, with the shared cookie jar. Transfers run on Qt's network threads.
class HttpNetwork {
public:
    static QNetworkAccessManager *manager();
    static HttpCookieJar *cookieJar();
};
