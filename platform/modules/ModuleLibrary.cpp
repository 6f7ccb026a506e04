/*
 * Loads a shared library by file name and looks up one symbol in it. resolve() gets a handle from
 * open(), which prefers a library already in the process and then tries the paths built from
 * folders(). When either step fails, the loader's reason is logged and null returned. No handle is
 * closed, so a resolved entry stays valid.
 */
#include "platform/modules/ModuleLibrary.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

// dlerror() clears its message when read, so call this once, straight after the call that failed.
QString loaderReason() {
    const char *reason = dlerror();
    return reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown reason");
}

void *open(const QString &fileName, QString *reason) {
    // A program that links the module (tests, tools) has it already, under its file name.
    if (void *linked = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_NOLOAD))
        return linked;
    const QStringList folders = ModuleLibrary::folders();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo::exists(path))
            continue;
        // RTLD_NOW makes unresolved functions fail here instead of at their first call.
        if (void *loaded = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
            return loaded;
        *reason = loaderReason();
        // A file that exists but does not load ends the search, so the next folder cannot hide the
        // reason.
        return nullptr;
    }
    *reason = QStringLiteral("it is in none of %1").arg(folders.join(QStringLiteral(", ")));
    return nullptr;
}

} // namespace

QStringList ModuleLibrary::folders() {
    // Resolves the link to the real executable: /opt/a/bin/x gives /opt/a/bin and /opt/a/lib/lumo.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QDir folder = QFileInfo(executable).absoluteDir();
    return {folder.absolutePath(), QDir::cleanPath(folder.absoluteFilePath(QStringLiteral("../lib/lumo")))};
}

void *ModuleLibrary::resolve(const char *fileName, const char *symbol) {
    const QString name = QString::fromUtf8(fileName);
    QString reason;
    void *entry = nullptr;
    if (void *handle = open(name, &reason)) {
        entry = dlsym(handle, symbol);
        if (!entry)
            reason = loaderReason();
    }
    if (!entry)
        qWarning().noquote() << QStringLiteral("The module %1 cannot be loaded: %2").arg(name, reason);
    return entry;
}
