#pragma once

#include <QString>

// A new application folder to start from: container.xml mapping every plugin class to its
// conventional service name, Info.plist named after the folder, the debug button image, a start
// page that calls one plugin and shows the answer, and the bridge's type declarations (lumo.d.ts).
class ApplicationTemplate {
public:
    // Makes the folder (which must not exist or be empty); the error text, or "" when done.
    static QString create(const QString &dir);
    // The service name pages use for a plugin class: "CDV" and "Plugin" dropped, except for a few
    // classes whose names say more than the service.
    static QString serviceName(const QString &className);
    static QByteArray containerXml();
};
