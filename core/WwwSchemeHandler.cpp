#include "core/WwwSchemeHandler.h"

#include "core/AppRoutes.h"
#include "core/ContainerConfiguration.h"
#include "core/WwwOrigin.h"
#include "platform/storage/ApplicationFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

void WwwSchemeHandler::install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QQuickWebEngineProfile *profile = QQuickWebEngineProfile::defaultProfile();
    profile->installUrlSchemeHandler(WwwOrigin::scheme, new WwwSchemeHandler(profile));
}

void WwwSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job) {
    const QString www = ApplicationFolders::wwwDir();
    if (!WwwOrigin::file(job->requestUrl(), www)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const auto served =
        AppRoutes::servedFile(job->requestUrl(), www, ContainerConfiguration::shared().startPage());
    auto *file = served ? new QFile(*served, job) : nullptr;
    if (!file || !file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(mimeType(*served), file);
}

// Module scripts run only with a script type; the engine reads the rest as a web server sends it.
QByteArray WwwSchemeHandler::mimeType(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("js") || suffix == QLatin1String("mjs"))
        return QByteArrayLiteral("text/javascript");
    if (suffix == QLatin1String("css"))
        return QByteArrayLiteral("text/css");
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return QByteArrayLiteral("text/html");
    static const QMimeDatabase database;
    return database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
}
