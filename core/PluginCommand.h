#pragma once

#include "core/Argument.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// One call from a page: callback id (may be absent), service, action and the decoded arguments.
//
// The typed readers take the values the bridge's JSON reader gives (texts, booleans, whole numbers as
// qlonglong, other numbers as double, maps, lists, null) and refuse anything else with one text:
// "<action>: argument <n> must be <kind>", or "<action>: <name> (argument <n>) must be <kind>" when
// the argument is named.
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
    // Left out, or given as null.
    bool isAbsent(qsizetype index) const;

    Argument<QString> text(qsizetype index, const QString &name = {}) const;
    Argument<double> number(qsizetype index, const QString &name = {}) const;
    // A number truncated toward zero, kept within the range of qint64.
    Argument<qint64> wholeNumber(qsizetype index, const QString &name = {}) const;
    // A boolean, or a number (true when not zero).
    Argument<bool> boolean(qsizetype index, const QString &name = {}) const;
    Argument<QVariantMap> map(qsizetype index, const QString &name = {}) const;
    Argument<QVariantList> list(qsizetype index, const QString &name = {}) const;

    // The refusal text for an argument that is not of the kind ("a text", "an array of texts"...).
    QString mustBe(qsizetype index, const QString &kind, const QString &name = {}) const;
};

Q_DECLARE_METATYPE(PluginCommand)
