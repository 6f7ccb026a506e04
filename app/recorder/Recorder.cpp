/*
 * Passes each step to the list and then rewrites the whole file from it, also when the step only
 * changed the last one.
 */
#include "app/recorder/Recorder.h"

#include "core/Log.h"
#include "platform/storage/AtomicFile.h"

Recorder::Recorder(QString path, LaunchSettings launch, TestWriter writer)
    : path_(std::move(path)), launch_(std::move(launch)), writer_(std::move(writer)) {}

void Recorder::add(const RecordedStep &step) {
    steps_.add(step);
    save();
}

bool Recorder::save() {
    const std::optional<QString> failure =
        AtomicFile::replace(path_, writer_.write(launch_, steps_.all()).toUtf8());
    // One line per kind of failure, not one per step.
    if (failure && *failure != lastFailure_)
        Log::print(QStringLiteral("Could not write the recording %@: %@."), {path_, *failure});
    // Success clears this, so the same failure is logged again if it comes back later.
    lastFailure_ = failure.value_or(QString());
    return !failure;
}
