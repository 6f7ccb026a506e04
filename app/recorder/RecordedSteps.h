#pragma once

#include "app/recorder/RecordedStep.h"

#include <QList>

// The steps of a recording in order. A wheel that stops several times while a person turns it is one
// select with the row it settled on last; text typed into the same field, key by key, is one type
// with the whole text; the same page shown twice in a row is waited for once.
class RecordedSteps {
public:
    // False when the step only changed the one before.
    bool add(const RecordedStep &step);
    const QList<RecordedStep> &all() const { return steps_; }

private:
    bool continues(const RecordedStep &last, const RecordedStep &next) const;

    QList<RecordedStep> steps_;
};
