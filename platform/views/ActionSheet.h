#pragma once

#include "platform/views/OverlayLayer.h"

#include <QStringList>

#include <functional>

class QQuickItem;

// A sheet of buttons rising from the bottom of the screen, with a cancel button set apart, as wide
// as a phone held upright, on any screen. Tapping a button, or the dimmed screen (which counts as
// cancel), closes it.
class ActionSheet : public OverlayLayer {
    Q_OBJECT
public:
    // index of the tapped button; buttons.size() for cancel
    using Chosen = std::function<void(int index)>;

    // Null when the sheet cannot be made.
    static ActionSheet *show(QQuickItem *view, const QStringList &buttons, const QString &cancelTitle,
                             Chosen chosen);

    int cancelIndex() const { return buttonCount_; }

public slots:
    // Taps the button, as the user does.
    void choose(int index);

private:
    ActionSheet(int buttonCount, Chosen chosen) : buttonCount_(buttonCount), chosen_(std::move(chosen)) {}

    int buttonCount_;
    Chosen chosen_;
};
