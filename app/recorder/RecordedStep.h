#pragma once

#include <QJsonObject>
#include <QString>

// One thing a person did (or checked) while recording, in the terms the test client replays.
// Native steps name their element by a locator object ({role, name} or {x, y}); page steps by a
// selector in the page.
struct RecordedStep {
    enum class Kind {
        Tap,
        Select,
        Type,
        Back,
        Rotate,
        PageClick,
        PageType,
        PageChoose,
        PageShown,
        CheckScreen,
        CheckPage,
    };

    Kind kind = Kind::Tap;
    QJsonObject locator;
    QString selector;
    // The wheel's settled row, the text typed, the orientation, the choice, the page's path, or
    // the text a check expects.
    QString value;
};
