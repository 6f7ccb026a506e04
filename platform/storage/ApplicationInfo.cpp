/*
 * Loads an Info.plist into a map and keeps the last one read for the current application folder.
 */
#include "platform/storage/ApplicationInfo.h"

#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/PropertyList.h"

#include <QMutex>

ApplicationInfo ApplicationInfo::fromFile(const QString &infoPlistPath) {
    const std::optional<QVariant> root = PropertyList::readFile(infoPlistPath);
    if (!root || root->metaType().id() != QMetaType::QVariantMap)
        return {};
    return ApplicationInfo(root->toMap());
}

ApplicationInfo ApplicationInfo::current() {
    static QMutex mutex;
    static QString readFrom;
    static ApplicationInfo info;
    const QString appDir = ApplicationFolders::appDir();
    const QMutexLocker lock(&mutex);
    // The folder's path is the only key: a changed Info.plist in the same folder is not read
    // again, and an empty path gives empty information.
    if (appDir != readFrom) {
        info = appDir.isEmpty() ? ApplicationInfo() : fromFile(appDir + QStringLiteral("/Info.plist"));
        readFrom = appDir;
    }
    return info;
}
