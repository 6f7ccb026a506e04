/*
 * Builds the parts behind the automation routes, wires them together and registers their routes
 * with one router. Members are constructed in the order the header declares them, so the journal,
 * watcher, reader and held requests exist before the route groups that are handed pointers to
 * them.
 */
#include "app/automation/AutomationEndpoint.h"

#include "app/AppDelegate.h"
#include "platform/views/DeviceScreen.h"
#include "platform/views/ShownScreens.h"

#include <QQuickWindow>

AutomationEndpoint::AutomationEndpoint(AppDelegate *delegate, std::optional<int> devtoolsPort)
    : watcher_(delegate, &journal_, devtoolsPort), reader_(delegate->window()->screenItem()),
      input_(delegate->window()->window()), locators_(delegate), network_(&journal_),
      waits_(&reader_, &watcher_, &held_), controls_(delegate->window(), &journal_),
      actions_({delegate->window(), &reader_, &input_, &waits_, &held_, &watcher_, &locators_}),
      session_({delegate, &journal_, &watcher_, &held_, &network_, &controls_, devtoolsPort}),
      router_(&held_, [screen = delegate->window()] { return screen->screenSize(); }) {
    // Held requests are looked at again when one of these signals comes, so a condition that
    // changes without any of them would go unnoticed until something else triggers a check.
    QObject::connect(&journal_, &EventJournal::recorded, &held_, &HeldRequests::check);
    QObject::connect(&ShownScreens::instance(), &ShownScreens::changed, &held_, &HeldRequests::check);
    QObject::connect(&watcher_, &ApplicationWatcher::pagesChanged, &held_, &HeldRequests::check);
    // Fades and glides that no owner reports still end on an animation step of the window, which
    // only steps while something moves.
    QObject::connect(delegate->window()->window(), &QQuickWindow::afterAnimating, &held_,
                     &HeldRequests::check);
    session_.addTo(router_);
    actions_.addTo(router_);
    waits_.addTo(router_);
    controls_.addTo(router_);
    network_.addTo(router_);
}
