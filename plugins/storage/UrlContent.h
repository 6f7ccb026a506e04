#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The whole content behind a URL text, loaded in one piece: a file URL from the disk, an http or
// https URL over the network. Blocks the calling thread; meant for the bridge's background worker.
class UrlContent {
public:
    // The URL of a text, parsed strictly (a text with spaces is no URL); an invalid URL when none.
    static QUrl parse(const QString &text);
    // Nothing when no URL, no such file, a folder or a failed download.
    static std::optional<QByteArray> load(const QUrl &url);

private:
    static std::optional<QByteArray> download(const QUrl &url);
};
