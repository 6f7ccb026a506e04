#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The application's www/ is the root of one origin of its own, lumo://app/, as a phone serves it:
// "/assets/x.js" and "./assets/x.js" from a page at the root are one URL, so a module imported by
// both paths runs once. Pages keep reaching local files (LocalScheme, LocalAccessAllowed) and remote
// servers as pages from files did; the page and the log still name the file it stands for.
// An engine without schemes of our own (Chromium over its pipe) shows the same origin as a made-up
// secure one, https://app.lumo.invalid/ (no port; the name can never resolve, so a request that
// escaped our interception goes nowhere).
class WwwOrigin {
public:
    static constexpr char scheme[] = "lumo";
    static constexpr char host[] = "app";
    static constexpr char httpsHost[] = "app.lumo.invalid";

    // Registers the scheme with the web engine; must run before the application object is made.
    static void registerScheme();
    // The location of a path inside www/ ("index.html", "demo/page.html?x=1").
    static QUrl url(const QString &pathInWww);
    // In either spelling.
    static bool contains(const QUrl &url);
    // A location of the origin in its https spelling; any other location as it is.
    static QUrl asHttps(const QUrl &url);
    // The file in wwwDir that a location of the origin names (it may not exist); nothing for other
    // locations and for paths that lead out of wwwDir.
    static std::optional<QString> file(const QUrl &url, const QString &wwwDir);
    // The file location a location of the origin stands for; any other location as it is.
    static QUrl fileLocation(const QUrl &url, const QString &wwwDir);
    // The location of the origin that a file location inside wwwDir stands for; nothing for others.
    static std::optional<QUrl> fromFileLocation(const QUrl &url, const QString &wwwDir);
};
