#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// The run's Chromium's own lines, as the other engine's reach the log: the browser writes them to its
// output file in the profile (whose last line is quoted when it fails); each whole line written there
// is read when the file changes and logged with its level by EngineOutput's rules. Other text stays
// in the file.
class ChromiumOutput : public QObject {
    Q_OBJECT
public:
    ChromiumOutput(const QString &file, QObject *parent);

private:
    void readNew();

    QString file_;
    QFileSystemWatcher watcher_;
    qint64 offset_ = 0;
    QByteArray pending_;
};
