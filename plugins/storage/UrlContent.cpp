#include "plugins/storage/UrlContent.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

constexpr int downloadTimeoutMs = 60000;

} // namespace

QUrl UrlContent::parse(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    const bool known = scheme == QLatin1String("file") || scheme == QLatin1String("http") ||
                       scheme == QLatin1String("https");
    return url.isValid() && known ? url : QUrl();
}

std::optional<QByteArray> UrlContent::load(const QUrl &url) {
    if (!url.isValid())
        return std::nullopt;
    if (!url.isLocalFile())
        return download(url);
    if (QFileInfo(url.toLocalFile()).isDir())
        return std::nullopt;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> UrlContent::download(const QUrl &url) {
    // A manager of its own: this runs on a worker thread with a short-lived event loop.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(downloadTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    return reply->readAll();
}
