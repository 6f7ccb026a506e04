/*
 * Creates the network access manager on first use and hands out the same one afterwards, together
 * with its cookie jar.
 */
#include "platform/http/HttpNetwork.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<QNetworkAccessManager> &sharedManager() {
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

} // namespace

QNetworkAccessManager *HttpNetwork::manager() {
    QPointer<QNetworkAccessManager> &manager = sharedManager();
    if (!manager) {
        // The application object owns the manager; the QPointer turns null when it is deleted.
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        manager->setCookieJar(new HttpCookieJar);
    }
    return manager;
}

HttpCookieJar *HttpNetwork::cookieJar() {
    // The cast relies on manager() having installed an HttpCookieJar.
    return static_cast<HttpCookieJar *>(manager()->cookieJar());
}
