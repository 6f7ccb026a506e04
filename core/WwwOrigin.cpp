/*
 * Translates between the application's origin, in its two spellings, and files below www/.
 * Locations become paths in file(), which checks containment and which fileLocation() builds on;
 * fromFileLocation() goes the other way and builds its result with url(). Nothing is kept between
 * calls except the flag that the scheme is registered.
 */
#include "core/WwwOrigin.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineUrlScheme>

namespace {

bool isInside(const QString &path, const QString &dir) {
    // The slash keeps siblings out: for "/a/www", "/a/www/x.js" is inside but "/a/www-old/x.js" is
    // not.
    return !path.isEmpty() && (path == dir || path.startsWith(dir + QLatin1Char('/')));
}

} // namespace

void WwwOrigin::registerScheme() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme own(scheme);
    own.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure and local as files were: module scripts (CORS), file:// pictures and remote calls work.
    own.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                 QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(own);
}

QUrl WwwOrigin::url(const QString &pathInWww) {
    QUrl relative(pathInWww);
    QUrl location;
    location.setScheme(QString::fromLatin1(scheme));
    location.setHost(QString::fromLatin1(host));
    // The added slash makes the path absolute: "demo/./page.html" becomes "/demo/page.html".
    location.setPath(QDir::cleanPath(QLatin1Char('/') + relative.path()));
    // Taken encoded and set strictly, so escapes survive: in "x=a%26b" the %26 does not turn into
    // a separator.
    location.setQuery(relative.query(QUrl::FullyEncoded), QUrl::StrictMode);
    location.setFragment(relative.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return location;
}

bool WwwOrigin::contains(const QUrl &url) {
    // With an explicit port the https spelling is another origin, so it doesn't match.
    return (url.scheme() == QLatin1String(scheme) && url.host() == QLatin1String(host)) ||
           (url.scheme() == QLatin1String("https") && url.host() == QLatin1String(httpsHost) &&
            url.port() == -1);
}

QUrl WwwOrigin::asHttps(const QUrl &url) {
    if (!contains(url))
        return url;
    // Path, query and fragment carry over from the copy; a location already in https comes out the
    // same.
    QUrl location = url;
    location.setScheme(QStringLiteral("https"));
    location.setHost(QString::fromLatin1(httpsHost));
    return location;
}

std::optional<QString> WwwOrigin::file(const QUrl &url, const QString &wwwDir) {
    // Links are resolved here to compare with the candidate's real path below. A folder that
    // doesn't exist gives an empty string, and then every location is refused.
    const QString root = QFileInfo(wwwDir).canonicalFilePath();
    if (!contains(url) || root.isEmpty())
        return std::nullopt;
    // The engine resolves dots before asking; a ".." left is no path of www/.
    if (url.path().split(QLatin1Char('/')).contains(QLatin1String("..")))
        return std::nullopt;
    const QString path = QDir::cleanPath(QLatin1Char('/') + url.path());
    // "/" gives the folder itself without a trailing slash, "/demo/a.html" the file below it.
    const QString candidate = QDir(wwwDir).absolutePath() + (path == QLatin1String("/") ? QString() : path);
    const QFileInfo info(candidate);
    // A link inside www/ may not lead out of it.
    if (info.exists() && !isInside(info.canonicalFilePath(), root))
        return std::nullopt;
    return candidate;
}

QUrl WwwOrigin::fileLocation(const QUrl &url, const QString &wwwDir) {
    const auto path = file(url, wwwDir);
    if (!path)
        return url;
    QUrl location = QUrl::fromLocalFile(*path);
    // A local file URL is made from the path alone, so query and fragment are copied over.
    location.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    location.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return location;
}

std::optional<QUrl> WwwOrigin::fromFileLocation(const QUrl &url, const QString &wwwDir) {
    const QString root = QFileInfo(wwwDir).canonicalFilePath();
    if (!url.isLocalFile() || root.isEmpty())
        return std::nullopt;
    const QFileInfo file(url.toLocalFile());
    // A file that doesn't exist has no canonical path, so its cleaned absolute path is compared
    // instead.
    const QString path = file.exists() ? file.canonicalFilePath() : QDir::cleanPath(file.absoluteFilePath());
    if (!isInside(path, root))
        return std::nullopt;
    QUrl location = WwwOrigin::url(QDir(root).relativeFilePath(path));
    location.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    location.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return location;
}
