/*
 * Finds the file that answers a location of the application's origin. A file or folder index that
 * exists wins; otherwise a path that looks like a route falls back to the start page's file, which
 * is looked up the same way and may also be missing.
 */
#include "core/AppRoutes.h"

#include "core/WwwOrigin.h"

#include <QDir>
#include <QFileInfo>

bool AppRoutes::isRoute(const QString &path) {
    // Only the last segment counts: "/v1.2/list" is a route, and so is a path ending in a slash,
    // whose last segment is empty.
    return !path.section(QLatin1Char('/'), -1).contains(QLatin1Char('.'));
}

std::optional<QString> AppRoutes::startPagePath(const QString &startPage) {
    if (!startPage.contains(QLatin1String("://")))
        return QUrl(startPage).path();
    const QUrl url(startPage);
    if (!WwwOrigin::contains(url))
        return std::nullopt;
    return url.path().mid(1);
}

std::optional<QString> AppRoutes::servedFile(const QUrl &url, const QString &wwwDir,
                                             const QString &startPage) {
    if (const auto named = existingFile(url, wwwDir))
        return named;
    // The first lookup fails both for a missing file and for a location that maps to no path at
    // all; asking for the path again keeps the latter from getting the start page.
    if (!WwwOrigin::contains(url) || !isRoute(url.path()) || !WwwOrigin::file(url, wwwDir))
        return std::nullopt;
    const auto start = startPagePath(startPage);
    return existingFile(WwwOrigin::url(start ? *start : QStringLiteral("index.html")), wwwDir);
}

std::optional<QString> AppRoutes::existingFile(const QUrl &url, const QString &wwwDir) {
    const auto path = WwwOrigin::file(url, wwwDir);
    if (!path)
        return std::nullopt;
    const QString served =
        QFileInfo(*path).isDir() ? QDir(*path).filePath(QStringLiteral("index.html")) : *path;
    // Also turns away a folder without an index.html.
    if (!QFileInfo(served).isFile())
        return std::nullopt;
    return served;
}
