#pragma once

#include "core/PluginCommand.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The seven positional arguments of an ajax call, checked for their kinds.
struct AjaxArguments {
    QString url;
    QVariant parameters;
    QString method;
    QString contentType;
    QVariantMap headers;
    qint64 timeoutMilliseconds = 0;

    // Nothing, with a readable reason, when an argument is missing or of the wrong kind.
    static std::optional<AjaxArguments> read(const PluginCommand &command, QString *problem);
};
