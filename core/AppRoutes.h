#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Single-page apps route by the address. A location of the application's origin that names no file
// and has no file extension ("/native", "/users/7") is one of the app's routes and is answered with
// the start page's document, as static hosts answer for such apps, so history-mode routers and deep
// links work; "/assets/x.js" naming no file stays not found. The rules read no engine state, so any
// engine serving the origin can use them.
class AppRoutes {
public:
    // Whether a path of the origin is a route when it names no file: its last segment has no extension.
    static bool isRoute(const QString &path);
    // The path inside www/ that a start page names, without its query and fragment ("index.html#/a"
    // gives "index.html", "lumo://app/pages/" gives "pages/"); nothing for a remote start page.
    static std::optional<QString> startPagePath(const QString &startPage);
    // The file of wwwDir that answers a location of the origin: the file it names, a folder's
    // index.html, or for a route the file of the application's start page (www/index.html when that
    // is remote); nothing when none exists.
    static std::optional<QString> servedFile(const QUrl &url, const QString &wwwDir,
                                             const QString &startPage);

private:
    static std::optional<QString> existingFile(const QUrl &url, const QString &wwwDir);
};
