/*
 * Keeps the whole store in memory and writes all of it on a change: the constructor loads the map,
 * set() and remove() alter a copy, and save() adopts that copy only once the file is written.
 */
#include "platform/storage/UserDefaults.h"

#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/ApplicationInfo.h"
#include "platform/storage/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

UserDefaults::UserDefaults(const QString &filePath) : filePath_(filePath) {
    const std::optional<QVariant> root = PropertyList::readFile(filePath);
    // A root of another kind, such as an array, leaves the store empty.
    if (root && root->metaType().id() == QMetaType::QVariantMap)
        entries_ = root->toMap();
}

QString UserDefaults::standardPath() {
    QString name = ApplicationInfo::current().bundleIdentifier();
    if (name.isEmpty())
        name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("lumo");
    return ApplicationFolders::preferencesDir() + QLatin1Char('/') + name + QStringLiteral(".plist");
}

UserDefaults &UserDefaults::standard() {
    static std::unique_ptr<UserDefaults> store;
    const QString path = standardPath();
    // The path is worked out on each call, and a different one replaces the store and destroys the
    // old object, so a reference from standard() must not be kept across such a change.
    if (!store || store->filePath() != path)
        store = std::make_unique<UserDefaults>(path);
    return *store;
}

bool UserDefaults::set(const QString &key, const QVariant &value, QString *error) {
    const std::optional<QVariant> stored = PropertyList::normalized(value, error);
    if (!stored)
        return false;
    QVariantMap changed = entries_;
    changed.insert(key, *stored);
    return save(changed, error);
}

bool UserDefaults::remove(const QStringList &keys, QString *error) {
    QVariantMap changed = entries_;
    qsizetype removed = 0;
    for (const QString &key : keys)
        removed += changed.remove(key);
    // When no key was stored this succeeds without touching the file.
    return removed == 0 || save(changed, error);
}

bool UserDefaults::save(const QVariantMap &entries, QString *error) {
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    if (!PropertyList::writeFile(filePath_, entries, error))
        return false;
    entries_ = entries;
    return true;
}
