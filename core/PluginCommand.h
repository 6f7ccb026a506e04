#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// One call from a page: callback id (may be absent), service, action and the decoded arguments.
struct PluginCommand {
    QString callbackId;
    QString service;
    QString action;
    QVariantList arguments;
    // Sent by a page that waits on a Promise: a command that reaches no plugin or no action is
    // answered with a failure instead of being dropped silently.
    bool awaitsAnswer = false;

    QVariant argument(qsizetype index) const { return arguments.value(index); }
    bool hasArgument(qsizetype index) const { return index >= 0 && index < arguments.size(); }
    // The argument when it is a map (a JSON object); nothing otherwise.
    std::optional<QVariantMap> mapArgument(qsizetype index) const;
    // The argument when it is a text; nothing otherwise.
    std::optional<QString> textArgument(qsizetype index) const;
};

Q_DECLARE_METATYPE(PluginCommand)
