/*
 * Maps a root-absolute file request from a www/ page to the matching file under www/, comparing
 * canonical paths so that symbolic links and ".." cannot blur what is inside.
 */
#include "core/WwwRootPaths.h"

#include <QDir>
#include <QFileInfo>

std::optional<QUrl> WwwRootPaths::resolve(const QUrl &request, const QUrl &page, const QString &wwwDir) {
    if (!request.isLocalFile() || !page.isLocalFile() || wwwDir.isEmpty())
        return std::nullopt;
    // canonicalFilePath() is empty for a path that does not exist, so a missing www/ or page ends
    // here.
    const QString root = QFileInfo(wwwDir).canonicalFilePath();
    if (root.isEmpty() || !isInside(QFileInfo(page.toLocalFile()).canonicalFilePath(), root))
        return std::nullopt;
    const QString asked = request.toLocalFile();
    if (isInside(QDir::cleanPath(asked), root))
        return std::nullopt;
    // With root /opt/app/www, a request for /assets/x.js becomes /opt/app/www/assets/x.js.
    const QFileInfo candidate(root + QDir::cleanPath(QLatin1Char('/') + asked));
    if (!candidate.isFile() || !isInside(candidate.canonicalFilePath(), root))
        return std::nullopt;
    QUrl resolved = QUrl::fromLocalFile(candidate.canonicalFilePath());
    resolved.setQuery(request.query());
    resolved.setFragment(request.fragment());
    return resolved;
}

bool WwwRootPaths::isInside(const QString &path, const QString &dir) {
    return !path.isEmpty() && (path == dir || path.startsWith(dir + QLatin1Char('/')));
}
