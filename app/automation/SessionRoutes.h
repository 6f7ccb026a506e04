#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/RequestMembers.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

class AppDelegate;
class ApplicationWatcher;
class AutomationRouter;
class DeviceControls;
class EventJournal;
class HeldRequests;
class NetworkRoutes;

// The session as a whole: its status, a new launch in the same process, a picture of the screen,
// and the events recorded.
class SessionRoutes {
public:
    struct Parts {
        AppDelegate *delegate;
        EventJournal *journal;
        ApplicationWatcher *watcher;
        HeldRequests *held;
        NetworkRoutes *network;
        DeviceControls *controls;
        std::optional<int> devtoolsPort;
    };

    explicit SessionRoutes(const Parts &parts) : parts_(parts) {}

    void addTo(AutomationRouter &router);
    // Where the pages' DevTools are served, once known (the Chromium engine's relay, on the endpoint).
    void setDevtoolsPort(int port) { parts_.devtoolsPort = port; }

private:
    void status(const AutomationAnswer &answer);
    void reset(const RequestMembers &members, const AutomationAnswer &answer);
    void screenshot(const RequestMembers &members, const AutomationAnswer &answer);
    void events(const RequestMembers &members, const AutomationAnswer &answer);
    // A home of the test's, or a fresh one; nothing, with the answer given, when it cannot be used.
    std::optional<QString> homeFor(const RequestMembers &members, const AutomationAnswer &answer);
    void relaunch(const QString &home);
    void answerOnceLoaded(const QString &home, const AutomationAnswer &answer);

    Parts parts_;
    std::unique_ptr<QTemporaryDir> freshHome_;
    std::unique_ptr<QTemporaryDir> nextHome_;
};
