#pragma once

#include "app/automation/ApplicationWatcher.h"
#include "app/automation/AutomationRouter.h"
#include "app/automation/DeviceControls.h"
#include "app/automation/EventJournal.h"
#include "app/automation/HeldRequests.h"
#include "app/automation/InputSynthesizer.h"
#include "app/automation/NetworkRoutes.h"
#include "app/automation/ScreenActions.h"
#include "app/automation/ScreenWaits.h"
#include "app/automation/SessionRoutes.h"
#include "app/recorder/LocatorFinder.h"
#include "app/screens/ScreenReader.h"

#include <optional>

class AppDelegate;

// The endpoint's routes and what they share, each route on the main thread: the journal, the
// screen's reader, real input, the requests held, and one router over the groups of routes
// (screen actions, waits, device controls, the session, the network).
class AutomationEndpoint {
public:
    AutomationEndpoint(AppDelegate *delegate, std::optional<int> devtoolsPort);

    void run(const QString &method, const QString &path, const QUrlQuery &query, const QByteArray &body,
             const AutomationAnswer &answer) const {
        router_.run(method, path, query, body, answer);
    }
    EventJournal &journal() { return journal_; }
    void setDevtoolsPort(int port) { session_.setDevtoolsPort(port); }

private:
    EventJournal journal_;
    ApplicationWatcher watcher_;
    ScreenReader reader_;
    InputSynthesizer input_;
    HeldRequests held_;
    LocatorFinder locators_;
    NetworkRoutes network_;
    ScreenWaits waits_;
    DeviceControls controls_;
    ScreenActions actions_;
    SessionRoutes session_;
    AutomationRouter router_;
};
