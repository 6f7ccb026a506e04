/*
 * Decides what becomes of each request Chromium pauses for a page, and sends one command for its
 * id on each path: continue, fulfill or fail. A paused request waits for that command, so a new
 * branch in requestPaused must end in one too. The order of the checks carries the rules: given
 * HTML first, then the navigation rule for the page's own document, the application's files, and
 * the access list for scripts' calls. Files and given HTML share one way of answering, with the
 * body inside the command.
 */
#include "core/ChromiumRequestInterceptor.h"

#include "core/ContainerConfiguration.h"
#include "core/RemoteRequestFilter.h"
#include "core/WwwFile.h"
#include "core/WwwOrigin.h"
#include "platform/storage/ApplicationFolders.h"

#include <QFile>
#include <QJsonArray>

namespace {

// The words the log names a missing file's kind with, as for the other engine.
QString resourceName(const QString &type) {
    // These are the protocol's resource type names. A type not listed, such as Media, falls
    // through to the general wording at the end.
    if (type == QLatin1String("Script"))
        return QStringLiteral("The script");
    if (type == QLatin1String("Stylesheet"))
        return QStringLiteral("The style sheet");
    if (type == QLatin1String("Image"))
        return QStringLiteral("The image");
    if (type == QLatin1String("Font"))
        return QStringLiteral("The font");
    if (type == QLatin1String("XHR") || type == QLatin1String("Fetch"))
        return QStringLiteral("The fetch");
    return QStringLiteral("A resource");
}

// What a page's script sends on its own: fetch(), XMLHttpRequest, beacons and pings.
bool isScriptCall(const QString &resourceType) {
    return resourceType == QLatin1String("XHR") || resourceType == QLatin1String("Fetch") ||
           resourceType == QLatin1String("Ping");
}

// A pattern holds a single resource type, so each kind of call needs an entry of its own; the star
// matches any address.
QJsonObject scriptCalls(const QString &resourceType) {
    return {{QStringLiteral("urlPattern"), QStringLiteral("*")},
            {QStringLiteral("resourceType"), resourceType}};
}

} // namespace

// The access list is taken once, when the interceptor is made, and serves all its later decisions.
ChromiumRequestInterceptor::ChromiumRequestInterceptor(Command command, NavigationRule allowsNavigation,
                                                       Refused refused)
    : command_(std::move(command)), allowsNavigation_(std::move(allowsNavigation)),
      refused_(std::move(refused)), accessList_(ContainerConfiguration::shared().allowedHosts()) {}

// A request is paused when at least one pattern matches. An image of the application's origin
// matches the first and is paused; an image of another host matches none, goes straight to the
// network and never reaches requestPaused. A rule for a further kind of request therefore needs a
// pattern here as well.
QJsonObject ChromiumRequestInterceptor::fetchSettings() {
    const QString origin = QStringLiteral("https://%1/*").arg(QLatin1String(WwwOrigin::httpsHost));
    return {{QStringLiteral("patterns"),
             QJsonArray{QJsonObject{{QStringLiteral("urlPattern"), origin}},
                        QJsonObject{{QStringLiteral("urlPattern"), QStringLiteral("*")},
                                    {QStringLiteral("resourceType"), QStringLiteral("Document")}},
                        scriptCalls(QStringLiteral("XHR")), scriptCalls(QStringLiteral("Fetch")),
                        scriptCalls(QStringLiteral("Ping"))}}};
}

// Must be called before the navigation that asks for the location. A second text for the same
// location replaces the first, and the lookup compares whole URLs.
void ChromiumRequestInterceptor::serveHtmlOnce(const QUrl &location, const QString &html) {
    htmlAt_.insert(location, html);
}

// Every request of the application's origin, every document and every script's call: the navigation
// rules decide the page's documents, the origin's files come from www/, the access list decides the
// calls; the rest goes on to the network.
void ChromiumRequestInterceptor::requestPaused(const QJsonObject &params, const QString &pageFrameId,
                                               const QUrl &pageUrl) {
    const QString requestId = params.value(QStringLiteral("requestId")).toString();
    const QUrl url(
        params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString());
    const QString type = params.value(QStringLiteral("resourceType")).toString();
    // A sub-frame's document has the type Document too but another frame id. It skips the given
    // HTML and the navigation rule, and is then treated by its address like other requests.
    const bool pageDocument = type == QLatin1String("Document") &&
                              params.value(QStringLiteral("frameId")).toString() == pageFrameId;
    if (pageDocument) {
        // Looked up ahead of the navigation rule, so HTML handed over by the application is shown
        // without asking it. The body is taken before the erase, which ends the iterator's use; a
        // reload of the location then finds no entry and goes through the usual checks.
        if (const auto html = htmlAt_.constFind(url); html != htmlAt_.constEnd()) {
            const QByteArray body = html->toUtf8();
            htmlAt_.erase(html);
            fulfill(requestId, 200, QByteArrayLiteral("text/html"), body);
            return;
        }
        // Aborted, as the other engine's refused navigations: any other failure would show an error
        // page in place of the page.
        if (!allowsNavigation_(url)) {
            // The request is failed before the refusal is told, so commands the callback sets off
            // are sent after this one.
            fail(requestId, QStringLiteral("Aborted"));
            refused_(url);
            return;
        }
    }
    // Tested before the access list: a script's fetch of one of the application's own files is
    // answered from www/ even when the list names no such host.
    if (WwwOrigin::contains(url)) {
        serveFile(requestId, url, type, pageUrl);
        return;
    }
    if (isScriptCall(type) && RemoteRequestFilter::refusesScriptCall(accessList_, url)) {
        fail(requestId, QStringLiteral("BlockedByClient"));
        return;
    }
    command_(QStringLiteral("Fetch.continueRequest"), {{QStringLiteral("requestId"), requestId}});
}

// Answers from the resolved path: 200 with the content when the file is found and opens, 404 for a
// missing file that is no document. A file that is found but cannot be opened is not Missing, so
// it ends as AccessDenied and not as a 404.
void ChromiumRequestInterceptor::serveFile(const QString &requestId, const QUrl &url,
                                           const QString &resourceType, const QUrl &pageUrl) {
    const WwwFile answer = WwwFile::resolve(url, ApplicationFolders::wwwDir());
    QFile file(answer.path);
    if (answer.outcome == WwwFile::Outcome::Found && file.open(QIODevice::ReadOnly)) {
        fulfill(requestId, 200, answer.mimeType, file.readAll());
        return;
    }
    const bool document = resourceType == QLatin1String("Document");
    if (answer.outcome == WwwFile::Outcome::Missing && !document) {
        // The browser's own look for an icon is no request of the page's.
        if (resourceType != QLatin1String("Other"))
            RemoteRequestFilter::logMissingFile(resourceName(resourceType), pageUrl,
                                                QUrl::fromLocalFile(answer.path));
        // An empty 404 is an ordinary HTTP answer, so a script's fetch() resolves with that status
        // instead of being rejected as on a network error.
        fulfill(requestId, 404, QByteArrayLiteral("text/plain"), QByteArray());
        return;
    }
    const bool missing = answer.outcome == WwwFile::Outcome::Missing;
    fail(requestId, missing ? QStringLiteral("FileNotFound") : QStringLiteral("AccessDenied"));
}

// The command travels as JSON, which cannot hold raw bytes, so the protocol takes the body in
// base64: the three bytes of "abc" go as "YWJj". The whole body is in memory at once, about a
// third larger when encoded.
void ChromiumRequestInterceptor::fulfill(const QString &requestId, int status, const QByteArray &mimeType,
                                         const QByteArray &body) {
    const QJsonArray headers{QJsonObject{{QStringLiteral("name"), QStringLiteral("Content-Type")},
                                         {QStringLiteral("value"), QString::fromLatin1(mimeType)}},
                             // Files are read anew on each request, as the other engine's scheme reads them.
                             QJsonObject{{QStringLiteral("name"), QStringLiteral("Cache-Control")},
                                         {QStringLiteral("value"), QStringLiteral("no-store")}}};
    command_(QStringLiteral("Fetch.fulfillRequest"),
             {{QStringLiteral("requestId"), requestId},
              {QStringLiteral("responseCode"), status},
              {QStringLiteral("responseHeaders"), headers},
              {QStringLiteral("body"), QString::fromLatin1(body.toBase64())}});
}

void ChromiumRequestInterceptor::fail(const QString &requestId, const QString &errorReason) {
    command_(QStringLiteral("Fetch.failRequest"),
             {{QStringLiteral("requestId"), requestId}, {QStringLiteral("errorReason"), errorReason}});
}
