/*
 * Sorts a location by its scheme into one to load, one to refuse or one to hand to the desktop.
 * Only network schemes reach the host patterns; local content and the application's own origin
 * load before any pattern is read.
 */
#include "core/AccessList.h"

#include "core/WwwOrigin.h"

namespace {

bool isNetworkScheme(const QString &scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp") || scheme == QLatin1String("ftps");
}

// Content that never leaves the machine: documents of our own and the engine's internal pages.
bool isLocalScheme(const QString &scheme) {
    return scheme == QLatin1String("file") || scheme == QLatin1String("data") ||
           scheme == QLatin1String("about") || scheme == QLatin1String("blob") ||
           scheme == QLatin1String("qrc") || scheme == QLatin1String(WwwOrigin::scheme);
}

} // namespace

AccessList::Decision AccessList::decide(const QUrl &url) const {
    const QString scheme = url.scheme().toLower();
    if (isLocalScheme(scheme) || WwwOrigin::contains(url))
        return Decision::Load;
    if (isNetworkScheme(scheme))
        return allowsHost(url.host()) ? Decision::Load : Decision::Refuse;
    // Any scheme in neither list ends here, such as mailto or tel.
    return Decision::HandToDesktop;
}

bool AccessList::allowsHost(const QString &host) const {
    const QString name = host.toLower();
    for (const QString &pattern : patterns_) {
        if (pattern == QLatin1String("*") || pattern == name)
            return true;
        if (pattern.startsWith(QLatin1String("*."))) {
            // "*.example.test" leaves "example.test". The dot put before it lets "a.example.test"
            // match and keeps "badexample.test" out.
            const QStringView domain = QStringView(pattern).mid(2);
            if (name == domain || name.endsWith(QLatin1Char('.') + domain.toString()))
                return true;
        }
    }
    // An empty pattern list refuses every host.
    return false;
}
