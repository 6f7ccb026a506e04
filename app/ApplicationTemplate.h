#pragma once

#include <QString>

// A new application folder to start from: container.xml mapping every plugin class to its
// service name in the plugin inventory, Info.plist named after the folder, the debug button image, a start
// page that calls one plugin and shows the answer, and the bridge's type declarations (lumo.d.ts).
class ApplicationTemplate {
public:
    // Makes the folder (which must not exist or be empty); the error text, or "" when done.
    static QString create(const QString &dir);
    static QByteArray containerXml();
};
