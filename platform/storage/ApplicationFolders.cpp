/*
 * Keeps the application and home folders as absolute paths in one process-wide pair, and creates
 * the home's directory tree. Both paths are empty until set.
 */
#include "platform/storage/ApplicationFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct Folders {
    QString app;
    QString home;
};

Folders &folders() {
    static Folders instance;
    return instance;
}

} // namespace

QString ApplicationFolders::appDir() {
    return folders().app;
}

QString ApplicationFolders::homeDir() {
    return folders().home;
}

QString ApplicationFolders::sampleAppDir() {
    // Read before the application object exists, so not through QCoreApplication::applicationDirPath().
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // An executable in /opt/demo/bin gives /opt/demo/share/lumo/sample.
    return QDir::cleanPath(QFileInfo(executable).absolutePath() + QStringLiteral("/../share/lumo/sample"));
}

void ApplicationFolders::setAppDir(const QString &dir) {
    // Made absolute now, so a later change of the working directory does not move it.
    folders().app = QFileInfo(dir).absoluteFilePath();
}

bool ApplicationFolders::setHomeDir(const QString &dir) {
    folders().home = QFileInfo(dir).absoluteFilePath();
    return prepareHomeDir(dir);
}

bool ApplicationFolders::prepareHomeDir(const QString &dir) {
    const QString home = QFileInfo(dir).absoluteFilePath();
    QDir root(home);
    bool ok = true;
    // mkpath() runs before ok is tested, so one failure does not keep the other folders from being
    // tried.
    for (const char *sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"})
        ok = root.mkpath(QString::fromLatin1(sub)) && ok;
    return ok && QFileInfo(home).isWritable();
}
