#pragma once

#include <QString>

// Our own texts in the resources (page scripts, the automation schema), read whole as UTF-8.
class BuiltInText {
public:
    // The text at the resource path; empty when it is missing.
    static QString read(const QString &resourcePath);
};
