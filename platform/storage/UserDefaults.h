#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The user-defaults store: text keys to property-list values, kept in one XML property-list file that
// is read when the store opens and replaced atomically on every change. Values keep their kind. A
// change that cannot be saved (a value holding a null, a file that cannot be written) is refused and
// leaves both the store and its file as they were. Used on the main thread only.
class UserDefaults {
public:
    // Opens the store kept in that file; a missing or unreadable file gives an empty store.
    explicit UserDefaults(const QString &filePath);

    // The application's own store, <home>/Library/Preferences/<bundle identifier>.plist: opened on
    // first use, and opened afresh when the home directory or the application changes.
    static UserDefaults &standard();
    static QString standardPath();

    const QString &filePath() const { return filePath_; }

    bool contains(const QString &key) const { return entries_.contains(key); }
    // The stored value; an invalid QVariant when nothing is stored under the key.
    QVariant get(const QString &key) const { return entries_.value(key); }
    QStringList keys() const { return entries_.keys(); }
    const QVariantMap &dictionary() const { return entries_; }

    bool set(const QString &key, const QVariant &value, QString *error = nullptr);
    bool remove(const QString &key, QString *error = nullptr) { return remove(QStringList{key}, error); }
    // Removes every listed key that is stored, with one write.
    bool remove(const QStringList &keys, QString *error = nullptr);

private:
    bool save(const QVariantMap &entries, QString *error);

    QString filePath_;
    QVariantMap entries_;
};
