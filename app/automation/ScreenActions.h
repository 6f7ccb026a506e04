#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/RequestMembers.h"
#include "app/automation/ScreenWaits.h"

#include <QPointer>

class ApplicationWatcher;
class AutomationRouter;
class DeviceScreen;
class HeldRequests;
class InputSynthesizer;
class LocatorFinder;

// What a person does on the screen: what it shows, taps, swipes, turning a wheel, typing, going
// back, and what the recorder names at a point.
class ScreenActions {
public:
    struct Parts {
        DeviceScreen *screen;
        ScreenReader *reader;
        InputSynthesizer *input;
        ScreenWaits *waits;
        HeldRequests *held;
        ApplicationWatcher *watcher;
        LocatorFinder *locators;
    };

    explicit ScreenActions(const Parts &parts) : parts_(parts) {}

    void addTo(AutomationRouter &router);

private:
    void screen(const AutomationAnswer &answer);
    void tap(const RequestMembers &members, const AutomationAnswer &answer);
    void swipe(const RequestMembers &members, const AutomationAnswer &answer);
    void select(const RequestMembers &members, const AutomationAnswer &answer);
    void type(const RequestMembers &members, const AutomationAnswer &answer);
    void back(const AutomationAnswer &answer);
    void locatorAt(const RequestMembers &members, const AutomationAnswer &answer);
    void turnWheel(QPointer<QQuickItem> wheel, int row, int attemptsLeft, const AutomationAnswer &answer);

    Parts parts_;
};
