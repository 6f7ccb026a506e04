#include "core/RemoteRequestFilter.h"

#include "core/ContainerConfiguration.h"
#include "core/Log.h"

#include <QtWebEngineQuick/QQuickWebEngineProfile>

namespace {

// What a page's script sends on its own: fetch(), XMLHttpRequest, beacons and pings.
bool isScriptCall(QWebEngineUrlRequestInfo::ResourceType type) {
    return type == QWebEngineUrlRequestInfo::ResourceTypeXhr ||
           type == QWebEngineUrlRequestInfo::ResourceTypePing;
}

} // namespace

void RemoteRequestFilter::install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QQuickWebEngineProfile *profile = QQuickWebEngineProfile::defaultProfile();
    profile->setUrlRequestInterceptor(
        new RemoteRequestFilter(AccessList(ContainerConfiguration::shared().allowedHosts()), profile));
}

RemoteRequestFilter::RemoteRequestFilter(AccessList accessList, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), accessList_(std::move(accessList)) {}

void RemoteRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info) {
    if (!isScriptCall(info.resourceType()) ||
        accessList_.decide(info.requestUrl()) != AccessList::Decision::Refuse)
        return;
    info.block(true);
    Log::print(QStringLiteral("ERROR: Request blocked - <allow> not set for url='%@'"),
               {info.requestUrl().toString()});
}
