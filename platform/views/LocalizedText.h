#pragma once

#include <QString>

// The application's translations: Localizable.strings ("key" = "value"; lines) in the application
// folder's <language>.lproj folders, tried in the device's preferred languages, then Base.lproj.
class LocalizedText {
public:
    // The translation of the key, or the key itself when the application has none.
    static QString text(const QString &key);
};
