#include "platform/http/HttpApplicationIdentity.h"

#include <QCoreApplication>

#include <optional>

namespace {

std::optional<HttpApplicationIdentity> &storedIdentity() {
    static std::optional<HttpApplicationIdentity> identity;
    return identity;
}

} // namespace

HttpApplicationIdentity HttpApplicationIdentity::current() {
    if (storedIdentity())
        return *storedIdentity();
    return {QCoreApplication::applicationName(), QCoreApplication::organizationDomain(),
            QCoreApplication::applicationVersion(), QString()};
}

void HttpApplicationIdentity::setCurrent(const HttpApplicationIdentity &identity) {
    storedIdentity() = identity;
}
