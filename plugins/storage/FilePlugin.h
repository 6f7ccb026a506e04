#pragma once

#include "core/LumoPlugin.h"

// Plain access to files for pages: whole text files as UTF-8, deletion, the byte and pixel size of an
// image, and JPEG re-encoding. Paths and URLs are used as given, confined to no folder; a relative path
// is refused. A write or a deletion that fails answers an error.
class FilePlugin : public LumoPlugin {
    Q_OBJECT
public:
    // image URL; a network URL is loaded on the background worker
    Q_INVOKABLE void getImageInfo(const PluginCommand &command);
    // options {source, savePath, isSaved, width, height}; runs on the background worker
    Q_INVOKABLE void imageCompress(const PluginCommand &command);
    // path; runs on the background worker
    Q_INVOKABLE void readAsString(const PluginCommand &command);
    // path, text; runs on the background worker
    Q_INVOKABLE void writeAsString(const PluginCommand &command);
    // path
    Q_INVOKABLE void removeFile(const PluginCommand &command);

private:
    void fail(const QString &callbackId, const QString &text);
    // Answers an error when the path is relative: it would name a file wherever lumo-debug was started.
    bool failsRelativePath(const QString &callbackId, const QString &path);
};
