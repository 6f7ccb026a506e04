/*
 * Finds out which file of a folder tree changed by comparing two snapshots of modification times.
 * A watcher signal only restarts a timer; when it runs out, settle() scans again, compares the
 * result with known_ and emits one path. The scan in the constructor fills known_ and also starts
 * the watching.
 */
#include "app/WwwWatcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

WwwWatcher::WwwWatcher(const QString &wwwDir, QObject *parent)
    : QObject(parent), root_(QDir(wwwDir).absolutePath()) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMs);
    connect(&debounce_, &QTimer::timeout, this, &WwwWatcher::settle);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &WwwWatcher::somethingMoved);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &WwwWatcher::somethingMoved);
    known_ = scan();
}

// Every file with its modification time; the watcher follows every folder and file found.
WwwWatcher::Snapshot WwwWatcher::scan() {
    Snapshot snapshot;
    QStringList paths{root_};
    QDirIterator it(root_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        paths << entry.filePath();
        if (entry.isFile())
            snapshot.insert(entry.filePath(), entry.lastModified());
    }
    // The watcher drops a file that is removed or renamed away, so a file saved by replacement is
    // missing from this list and is added again.
    const QStringList watched = watcher_.files() + watcher_.directories();
    QStringList added;
    for (const QString &path : std::as_const(paths))
        if (!watched.contains(path))
            added << path;
    if (!added.isEmpty())
        watcher_.addPaths(added);
    return snapshot;
}

void WwwWatcher::somethingMoved() {
    // Starting a running timer restarts it: signals at 0 and 150 ms lead to one settle() at 350
    // ms.
    debounce_.start();
}

void WwwWatcher::settle() {
    const Snapshot now = scan();
    QString first;
    // A new file has no entry in known_, and the invalid time returned for it differs from its
    // real one, so this loop finds both added and rewritten files.
    for (auto it = now.constBegin(); it != now.constEnd() && first.isEmpty(); ++it)
        if (known_.value(it.key()) != it.value())
            first = it.key();
    for (auto it = known_.constBegin(); it != known_.constEnd() && first.isEmpty(); ++it)
        if (!now.contains(it.key()))
            first = it.key();
    known_ = now;
    if (!first.isEmpty())
        emit changed(QDir(root_).relativeFilePath(first));
}
