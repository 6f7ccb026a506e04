/*
 * Sorts a request for the application's origin into refused, missing or found. The containment
 * check of WwwOrigin::file comes first, so AppRoutes is asked only about locations that passed it.
 */
#include "core/WwwFile.h"

#include "core/AppRoutes.h"
#include "core/ContainerConfiguration.h"
#include "core/WwwOrigin.h"

#include <QFileInfo>
#include <QMimeDatabase>

WwwFile WwwFile::resolve(const QUrl &url, const QString &wwwDir) {
    const auto path = WwwOrigin::file(url, wwwDir);
    if (!path)
        return {Outcome::Refused, QString(), QByteArray()};
    const auto served = AppRoutes::servedFile(url, wwwDir, ContainerConfiguration::shared().startPage());
    // Passing the check doesn't mean the file exists, so the path looked for goes along with
    // Missing.
    if (!served)
        return {Outcome::Missing, *path, QByteArray()};
    return {Outcome::Found, *served, mimeTypeOf(*served)};
}

// Module scripts run only with a script type; the engine reads the rest as a web server sends it.
QByteArray WwwFile::mimeTypeOf(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("js") || suffix == QLatin1String("mjs"))
        return QByteArrayLiteral("text/javascript");
    if (suffix == QLatin1String("css"))
        return QByteArrayLiteral("text/css");
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return QByteArrayLiteral("text/html");
    // Judged by name alone, without reading the file; an unknown suffix gives
    // application/octet-stream.
    static const QMimeDatabase database;
    return database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
}
