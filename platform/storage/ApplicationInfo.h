#pragma once

#include <QString>
#include <QVariantMap>

// What the application folder's Info.plist says about the application. A missing or unreadable file
// gives empty values.
class ApplicationInfo {
public:
    ApplicationInfo() = default;
    explicit ApplicationInfo(const QVariantMap &properties) : properties_(properties) {}

    static ApplicationInfo fromFile(const QString &infoPlistPath);
    // The information of the current application folder, read again when that folder changes.
    static ApplicationInfo current();

    QString bundleIdentifier() const { return text(QStringLiteral("CFBundleIdentifier")); }
    QString bundleVersion() const { return text(QStringLiteral("CFBundleVersion")); }
    QString shortVersionString() const { return text(QStringLiteral("CFBundleShortVersionString")); }
    QString displayName() const { return text(QStringLiteral("CFBundleDisplayName")); }
    QString executable() const { return text(QStringLiteral("CFBundleExecutable")); }

    QVariant value(const QString &key) const { return properties_.value(key); }
    const QVariantMap &properties() const { return properties_; }

private:
    QString text(const QString &key) const { return properties_.value(key).toString(); }

    QVariantMap properties_;
};
