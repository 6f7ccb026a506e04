#pragma once

#include "app/recorder/PageTarget.h"

#include <QString>

// The selector the recorder writes for an element of a page, in this order: its data-testid, its
// id, its accessible name when unique, its text when unique, its short CSS path. Names and texts
// use the test client's aria and text selectors; long texts are not used (they change).
class PageLocator {
public:
    static constexpr int longestText = 40;

    static QString choose(const PageTarget &target);

private:
    static QString quoted(const QString &text);
    static bool isPlainIdentifier(const QString &text);
};
