#pragma once

#include "core/LumoPlugin.h"
#include "platform/http/HttpClient.h"

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <optional>

// Plain access to files for pages: whole text files as UTF-8, deletion, the byte and pixel size of an
// image, and JPEG re-encoding. Paths and URLs are used as given, confined to no folder; a relative path
// is refused. A write or a deletion that fails answers an error. Every file action runs on the file
// queue, in the order the actions came; network images are downloaded through the HTTP client and
// their bytes queued when they arrive.
class FilePlugin : public LumoPlugin {
    Q_OBJECT
public:
    // image URL (file, http or https)
    void getImageInfo(const PluginCommand &command);
    // options {source, savePath, isSaved, width, height}
    void imageCompress(const PluginCommand &command);
    // path
    void readAsString(const PluginCommand &command);
    // path, text
    void writeAsString(const PluginCommand &command);
    // path
    void removeFile(const PluginCommand &command);

private:
    using Bytes = std::optional<QByteArray>;

    // Runs the task on the file queue; the plugin stays alive until it has run.
    void inOrder(std::function<void()> task);
    // Hands the bytes behind the URL (nothing when none can be had) to the task, on the file queue.
    void load(const QUrl &url, const PluginCommand &command, std::function<void(const Bytes &bytes)> task);
    // Answers an error when the path is relative: it would name a file wherever lumo-debug was started.
    bool failsRelativePath(const PluginCommand &command, const QString &path);
    // The argument when it is an absolute path; nothing, with the error answered, otherwise.
    std::optional<QString> pathArgument(const PluginCommand &command);
    // Logs whether something is at the path; answers "Can not find the file." when nothing is.
    bool foundAt(const PluginCommand &command, const QString &path);

    HttpClient downloads_;
};
