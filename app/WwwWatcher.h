#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

// Watches every file and folder under the application's www/ and reports a change once the files
// have been quiet for the debounce time, so that an editor's save (often several writes, or a write
// and a rename) counts once.
class WwwWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int debounceMs = 200;

    explicit WwwWatcher(const QString &wwwDir, QObject *parent = nullptr);

signals:
    // A file was written, added or removed; the path is relative to www/ (the first of several).
    void changed(const QString &file);

private:
    using Snapshot = QHash<QString, QDateTime>;

    Snapshot scan();
    void somethingMoved();
    void settle();

    QString root_;
    QFileSystemWatcher watcher_;
    QTimer debounce_;
    Snapshot known_;
};
