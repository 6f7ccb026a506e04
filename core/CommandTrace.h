#pragma once

#include "core/PluginCommand.h"
#include "core/PluginResult.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTimer>

#include <memory>

// Writes every command pages send as a Chrome trace-event (JSON array form, which trace viewers
// read even when the closing bracket is missing): one complete event per answer, from the call to
// that answer, late answers included; commands that cannot be answered are instant events. Events
// go to the file as they happen; close() writes those still waiting for an answer and ends the array.
class CommandTrace {
public:
    // The trace in use, or null when tracing is off (the bridge then does nothing more).
    static CommandTrace *active() { return active_; }
    // Starts tracing to the file; false (nothing started) when it cannot be written.
    static bool start(const QString &path);
    // Ends the trace in use, if any.
    static void stop();

    ~CommandTrace();

    // A command of a page (a bridge is one page) is about to run.
    void called(const void *bridge, const QString &page, const PluginCommand &command);
    // The page's bridge delivers a result, whose message is encoded as given, to a callback.
    void answered(const void *bridge, const QString &callbackId, const PluginResult &result,
                  QStringView encodedMessage);

private:
    struct Call {
        QString page;
        QString service;
        QString action;
        qint64 argumentsSize = 0;
        qint64 startMicros = 0;
        int thread = 0;
    };

    CommandTrace() = default;
    QString commandEvent(const Call &call, char phase, const QString &fields, const QString &args) const;
    void writeInstant(const Call &call, const QString &callbackId, const QString &status);
    void writeEvent(const QString &event);
    int threadOf(const void *bridge);
    qint64 nowMicros() const { return clock_.nsecsElapsed() / 1000; }
    void close();

    static inline CommandTrace *active_ = nullptr;

    QFile file_;
    QTimer flush_;
    QString process_;
    QElapsedTimer clock_;
    QHash<QPair<const void *, QString>, Call> waiting_;
    QHash<const void *, int> threads_;
    bool firstEvent_ = true;
};
