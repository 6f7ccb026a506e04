/*
 * Accepts only file, http and https URLs and reads the content of local ones.
 */
#include "plugins/storage/UrlContent.h"

#include <QFile>
#include <QFileInfo>

QUrl UrlContent::parse(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    const bool known = scheme == QLatin1String("file") || scheme == QLatin1String("http") ||
                       scheme == QLatin1String("https");
    return url.isValid() && known ? url : QUrl();
}

std::optional<QByteArray> UrlContent::readFile(const QUrl &url) {
    if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isDir())
        return std::nullopt;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
