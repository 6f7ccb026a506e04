/*
 * Looks at each request of the profile's pages before it is sent and redirects it, logs it, blocks
 * it or lets it through. The steps run in a fixed order and the first that applies ends the work:
 * a page load by file location goes to the origin, a path that belongs under www/ is redirected
 * there, and a missing local file is logged. Only a request that none of these took, and that a
 * script sent, is checked against the access list.
 */
#include "core/RemoteRequestFilter.h"

#include "core/AppRoutes.h"
#include "core/ContainerConfiguration.h"
#include "core/Log.h"
#include "core/PageConsoleMessage.h"
#include "core/WwwOrigin.h"
#include "core/WwwRootPaths.h"
#include "platform/storage/ApplicationFolders.h"

#include <QFileInfo>

#include <QtWebEngineQuick/QQuickWebEngineProfile>

namespace {

QString resourceName(QWebEngineUrlRequestInfo::ResourceType type) {
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
        return QStringLiteral("The script");
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        return QStringLiteral("The style sheet");
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
        return QStringLiteral("The image");
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        return QStringLiteral("The font");
    case QWebEngineUrlRequestInfo::ResourceTypeXhr:
        return QStringLiteral("The fetch");
    default:
        return QStringLiteral("A resource");
    }
}

bool isPageLoad(QWebEngineUrlRequestInfo::ResourceType type) {
    return type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
           type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
}

// What a page's script sends on its own: fetch(), XMLHttpRequest, beacons and pings.
bool isScriptCall(QWebEngineUrlRequestInfo::ResourceType type) {
    return type == QWebEngineUrlRequestInfo::ResourceTypeXhr ||
           type == QWebEngineUrlRequestInfo::ResourceTypePing;
}

} // namespace

// Later calls return at once, so the allowed hosts are those the configuration gave at the first
// call. The profile does not own its interceptor, so the filter is made a child of the profile and
// lives as long as it does.
void RemoteRequestFilter::install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QQuickWebEngineProfile *profile = QQuickWebEngineProfile::defaultProfile();
    profile->setUrlRequestInterceptor(
        new RemoteRequestFilter(AccessList(ContainerConfiguration::shared().allowedHosts()), profile));
}

// A page of www/ opened by its file location would be a second copy of the app beside its origin's.
bool RemoteRequestFilter::redirectToOrigin(QWebEngineUrlRequestInfo &info) {
    if (!isPageLoad(info.resourceType()))
        return false;
    const auto origin = WwwOrigin::fromFileLocation(info.requestUrl(), ApplicationFolders::wwwDir());
    if (!origin)
        return false;
    info.redirect(*origin);
    return true;
}

bool RemoteRequestFilter::redirectIntoWww(QWebEngineUrlRequestInfo &info) {
    // The first-party URL tells which page asks, and the answer depends on it as well as on the
    // requested URL.
    const auto inWww =
        WwwRootPaths::resolve(info.requestUrl(), info.firstPartyUrl(), ApplicationFolders::wwwDir());
    if (!inWww)
        return false;
    info.redirect(*inWww);
    return true;
}

// A page's missing local file says why it failed, which the engine tells the page no more than "error".
bool RemoteRequestFilter::reportMissingFile(QWebEngineUrlRequestInfo &info) {
    // Returning true only ends the filter's work: the request is neither blocked nor redirected,
    // so it goes on and the engine itself reports the failure to the page. Page loads are left
    // out, and so is a URL for which AppRoutes names a served file, since having no file at its
    // own location is then no error. The local file test comes first because toLocalFile() gives
    // an empty path for any other URL.
    const QString www = ApplicationFolders::wwwDir();
    const QUrl url = WwwOrigin::fileLocation(info.requestUrl(), www);
    if (!url.isLocalFile() || isPageLoad(info.resourceType()) || QFileInfo::exists(url.toLocalFile()) ||
        AppRoutes::servedFile(info.requestUrl(), www, ContainerConfiguration::shared().startPage()))
        return false;
    logMissingFile(resourceName(info.resourceType()), info.firstPartyUrl(), url);
    return true;
}

void RemoteRequestFilter::logMissingFile(const QString &resourceName, const QUrl &page, const QUrl &file) {
    const QString www = ApplicationFolders::wwwDir();
    Log::print(QStringLiteral("ERROR: %@ of %@ failed to load: no such file %@"),
               {resourceName, PageConsoleMessage::shortPlace(page.toString(), www),
                PageConsoleMessage::shortPlace(file.toString(), www)});
}

RemoteRequestFilter::RemoteRequestFilter(AccessList accessList, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), accessList_(std::move(accessList)) {}

void RemoteRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info) {
    if (redirectToOrigin(info) || redirectIntoWww(info) || reportMissingFile(info))
        return;
    // The type is tested first because refusesScriptCall also writes the log line: an image from a
    // host that is not allowed is neither blocked nor logged here.
    if (isScriptCall(info.resourceType()) && refusesScriptCall(accessList_, info.requestUrl()))
        info.block(true);
}

bool RemoteRequestFilter::refusesScriptCall(const AccessList &accessList, const QUrl &url) {
    // Any decision other than Refuse lets the call pass.
    if (accessList.decide(url) != AccessList::Decision::Refuse)
        return false;
    Log::print(QStringLiteral("ERROR: Request blocked - <allow> not set for url='%@'"), {url.toString()});
    return true;
}
