#pragma once

#include <QString>

// Where the application lives: its folder (www/, container.xml, Info.plist, images) and its home
// directory (Documents/, Library/Caches/, Library/Preferences/, tmp/).
class ApplicationFolders {
public:
    static QString appDir();
    static QString homeDir();
    // The sample application shipped with the executable, at ../share/lumo/sample from the executable's
    // folder: in an installed tree and in the build tree alike.
    static QString sampleAppDir();
    static QString wwwDir() { return appDir() + QStringLiteral("/www"); }
    static QString documentsDir() { return homeDir() + QStringLiteral("/Documents"); }
    static QString cachesDir() { return homeDir() + QStringLiteral("/Library/Caches"); }
    static QString preferencesDir() { return homeDir() + QStringLiteral("/Library/Preferences"); }
    static QString tmpDir() { return homeDir() + QStringLiteral("/tmp"); }

    static void setAppDir(const QString &dir);
    // Sets the home directory and creates it with its sub-folders when missing.
    static bool setHomeDir(const QString &dir);
    // Creates the folder with a home's sub-folders, without taking it as the home; false when it
    // cannot be written.
    static bool prepareHomeDir(const QString &dir);
};
