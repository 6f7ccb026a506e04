#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/RequestMembers.h"
#include "app/screens/ScreenReader.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

class ApplicationWatcher;
class AutomationRouter;
class HeldRequests;

// Waiting on the screen: POST /wait, and the readiness every action on an element waits for (on
// the screen, enabled and still).
class ScreenWaits {
public:
    // What an action names: an element by id, or by name with an optional role.
    struct Target {
        std::optional<QString> id;
        std::optional<QString> name;
        // As given; a role of no element matches nothing.
        std::optional<QString> roleText;
        std::optional<ElementRole> role;
        std::optional<ElementRole> wantedRole;

        static Target of(const RequestMembers &members, std::optional<ElementRole> wantedRole = {});
        bool matches(const ScreenElement &element) const;
    };

    // How long a wheel may glide after a drag.
    static constexpr int defaultTimeoutMs = 5000;

    ScreenWaits(ScreenReader *reader, ApplicationWatcher *watcher, HeldRequests *held);

    void addTo(AutomationRouter &router);
    // Acts on the element once it is ready, or answers why it was not within the time.
    void whenReady(const Target &target, int timeoutMs, const AutomationAnswer &answer,
                   std::function<void(const ScreenElement &)> act);
    // Whether the item, or anything that holds it, slides or glides; hears when it stops.
    bool isMoving(QQuickItem *item);
    // No screen or page comes, goes or slides.
    static bool isAtRest();
    static QString visibleNames(const QList<ScreenElement> &elements);

private:
    void wait(const RequestMembers &members, const AutomationAnswer &answer);
    // The element when it is on the screen, enabled and still; otherwise what keeps it from being so.
    std::optional<ScreenElement> readyElement(const Target &target, AutomationReply *problem);
    bool isShown(const RequestMembers &members, const QRegularExpression &pageExpression);
    // The top page's URL; nothing when no page is open.
    std::optional<QString> topPage();

    ScreenReader *reader_;
    ApplicationWatcher *watcher_;
    HeldRequests *held_;
};
