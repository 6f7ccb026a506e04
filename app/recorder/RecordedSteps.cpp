/*
 * Merges a new step into the last one where it continues it. Earlier steps are not compared, so
 * typing in a field, tapping, then typing there again stays three steps.
 */
#include "app/recorder/RecordedSteps.h"

bool RecordedSteps::add(const RecordedStep &step) {
    if (!steps_.isEmpty() && continues(steps_.last(), step)) {
        // The new value replaces the old one and is not appended to it.
        steps_.last().value = step.value;
        return false;
    }
    steps_.append(step);
    return true;
}

bool RecordedSteps::continues(const RecordedStep &last, const RecordedStep &next) const {
    using Kind = RecordedStep::Kind;
    if (last.kind != next.kind)
        return false;
    switch (next.kind) {
    case Kind::Select:
    case Kind::Type:
        return last.locator == next.locator;
    case Kind::PageType:
        return last.selector == next.selector;
    case Kind::PageShown:
        return last.value == next.value;
    default:
        return false;
    }
}
