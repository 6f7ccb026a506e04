#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Bundlers write absolute paths ("/assets/index.js") that a web server resolves against its root.
// Under a file location they would name the root of the disk; for a page from the application's
// www/, such a path is read against www/ instead, when it names a file there. Nothing outside
// www/ becomes reachable, and locations inside www/ stay as they are.
class WwwRootPaths {
public:
    // The location inside wwwDir that the request stands for, or nothing when it stays as it is.
    static std::optional<QUrl> resolve(const QUrl &request, const QUrl &page, const QString &wwwDir);

private:
    static bool isInside(const QString &path, const QString &dir);
};
