#pragma once

#include "app/recorder/LaunchSettings.h"
#include "app/recorder/RecordedSteps.h"
#include "app/recorder/TestWriter.h"

#include <QString>

// A recording kept in a test file: the file is written again, atomically, after every step, so that
// whatever stops the application, the file holds every step taken until then.
class Recorder {
public:
    Recorder(QString path, LaunchSettings launch, TestWriter writer = TestWriter());

    void add(const RecordedStep &step);
    // Writes the file; false, with one log line, when it cannot be written.
    bool save();
    const QList<RecordedStep> &steps() const { return steps_.all(); }
    const QString &path() const { return path_; }

private:
    QString path_;
    LaunchSettings launch_;
    TestWriter writer_;
    RecordedSteps steps_;
    QString lastFailure_;
};
