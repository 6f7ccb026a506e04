#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// What container.xml says: start page, settings, the service-to-plugin map and allowed hosts.
class ContainerConfiguration {
public:
    struct Service {
        QString className;
        bool startup = false;
    };

    // Reads the file; a missing or malformed file is logged and gives what could be read.
    static ContainerConfiguration read(const QString &path);
    // The configuration of the application folder, read once.
    static const ContainerConfiguration &shared();

    QString startPage() const { return startPage_; }
    const QMap<QString, QString> &settings() const { return settings_; }
    // The plugin class for a service name, compared in lower case; empty when unmapped.
    QString classForService(const QString &service) const;
    QStringList startupClasses() const;
    const QStringList &allowedHosts() const { return allowedHosts_; }

private:
    QString startPage_;
    QMap<QString, QString> settings_;
    QHash<QString, Service> services_;
    QStringList startupOrder_;
    QStringList allowedHosts_;
};
