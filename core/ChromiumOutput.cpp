#include "core/ChromiumOutput.h"

#include "core/EngineOutput.h"

#include <QFile>

ChromiumOutput::ChromiumOutput(const QString &file, QObject *parent) : QObject(parent), file_(file) {
    watcher_.addPath(file_);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ChromiumOutput::readNew);
    readNew();
}

void ChromiumOutput::readNew() {
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A browser started again writes the file from its start.
    if (file.size() < offset_) {
        offset_ = 0;
        pending_.clear();
    }
    file.seek(offset_);
    pending_ += file.readAll();
    offset_ = file.pos();
    for (qsizetype end; (end = pending_.indexOf('\n')) >= 0; pending_.remove(0, end + 1))
        if (const auto entry = EngineOutput::entryOf(QString::fromUtf8(pending_.left(end))))
            Log::write(*entry);
    // The watcher may lose a file that was made anew.
    if (!watcher_.files().contains(file_))
        watcher_.addPath(file_);
}
