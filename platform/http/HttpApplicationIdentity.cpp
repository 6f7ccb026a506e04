/*
 * Settles the application's values by trying three places in turn: an identity set earlier, the
 * application folder's information, then Qt's application name and version. Only the first is
 * stored here; the others are asked again on every call.
 */
#include "platform/http/HttpApplicationIdentity.h"

#include "platform/storage/ApplicationInfo.h"

#include <QCoreApplication>

#include <optional>

namespace {

std::optional<HttpApplicationIdentity> &storedIdentity() {
    static std::optional<HttpApplicationIdentity> identity;
    return identity;
}

// A single filled field makes an identity count, and it is then used whole: one with only a bundle
// identifier leaves the other three values empty instead of taking them from the next place.
bool isEmpty(const HttpApplicationIdentity &identity) {
    return identity.executableName.isEmpty() && identity.bundleIdentifier.isEmpty() &&
           identity.shortVersion.isEmpty() && identity.buildVersion.isEmpty();
}

} // namespace

HttpApplicationIdentity HttpApplicationIdentity::current() {
    if (storedIdentity())
        return *storedIdentity();
    const ApplicationInfo info = ApplicationInfo::current();
    const HttpApplicationIdentity fromInfo{info.executable(), info.bundleIdentifier(),
                                           info.shortVersionString(), info.bundleVersion()};
    if (!isEmpty(fromInfo))
        return fromInfo;
    return {QCoreApplication::applicationName(), QString(), QCoreApplication::applicationVersion(),
            QString()};
}

void HttpApplicationIdentity::setCurrent(const HttpApplicationIdentity &identity) {
    if (isEmpty(identity))
        storedIdentity().reset();
    else
        storedIdentity() = identity;
}
