#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The URLs the file plugin loads images from: file URLs, read here, and http or https URLs, which
// the plugin downloads through the HTTP client.
class UrlContent {
public:
    // The URL of a text, parsed strictly (a text with spaces is no URL); an invalid URL when none.
    static QUrl parse(const QString &text);
    // The whole content of a file URL; nothing when no URL, no such file or a folder.
    static std::optional<QByteArray> readFile(const QUrl &url);
};
