#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// What the application's origin answers for a location, whichever engine asks: the file AppRoutes
// serves for it (the file it names, a folder's index.html, a route's start page); nothing outside www/.
struct WwwFile {
    enum class Outcome { Found, Refused, Missing };

    Outcome outcome = Outcome::Missing;
    // The file served; for Missing, the one looked for.
    QString path;
    QByteArray mimeType;

    static WwwFile resolve(const QUrl &url, const QString &wwwDir);
    static QByteArray mimeTypeOf(const QString &path);
};
