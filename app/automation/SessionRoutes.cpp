/*
 * Answers four automation requests about the running app as a whole. Status is answered at once,
 * while reset, screenshot and events hand a condition and a callback to the held requests, which
 * answer later or on a timeout. A reset runs in three steps that must keep their order: settle on
 * a usable home, relaunch the app in it, then wait for the start page. The two temporary folders
 * let a new home be made ready while the one before is still in use.
 */
#include "app/automation/SessionRoutes.h"

#include "app/AppDelegate.h"
#include "app/automation/ApplicationWatcher.h"
#include "app/automation/AutomationRouter.h"
#include "app/automation/DeviceControls.h"
#include "app/automation/EventJournal.h"
#include "app/automation/HeldRequests.h"
#include "app/automation/NetworkRoutes.h"
#include "app/automation/ScreenWaits.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"
#include "platform/camera/CameraSource.h"
#include "platform/device/DeviceProfile.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/ApplicationInfo.h"
#include "platform/views/DeviceScreen.h"
#include "platform/views/ShownScreens.h"
#include "platform/views/SlideAnimation.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>

namespace {

// In milliseconds. Unlike the waits of screenshots and events, this one is not taken from the
// request.
constexpr int resetLoadTimeoutMs = 20000;

} // namespace

// The handlers capture this object by pointer, so it must live as long as the router may call
// them.
void SessionRoutes::addTo(AutomationRouter &router) {
    router.add(QStringLiteral("GET"), QStringLiteral("/status"),
               [this](const RequestMembers &, const AutomationAnswer &answer) { status(answer); });
    router.add(
        QStringLiteral("POST"), QStringLiteral("/reset"),
        [this](const RequestMembers &members, const AutomationAnswer &answer) { reset(members, answer); });
    router.add(QStringLiteral("GET"), QStringLiteral("/screenshot"),
               [this](const RequestMembers &members, const AutomationAnswer &answer) {
                   screenshot(members, answer);
               });
    router.add(
        QStringLiteral("GET"), QStringLiteral("/events"),
        [this](const RequestMembers &members, const AutomationAnswer &answer) { events(members, answer); });
}

// Answers from the state at the moment of the call, without waiting. The devtools member is
// present even before a port is set: it is then null, so a client can tell "not yet known" from a
// port number.
void SessionRoutes::status(const AutomationAnswer &answer) {
    const QSizeF size = parts_.delegate->window()->screenSize();
    const ApplicationInfo &info = ApplicationInfo::current();
    answer(AutomationReply::json(
        {{QStringLiteral("app"), QJsonObject{{QStringLiteral("name"), info.displayName()},
                                             {QStringLiteral("identifier"), info.bundleIdentifier()},
                                             {QStringLiteral("folder"), ApplicationFolders::appDir()},
                                             {QStringLiteral("home"), ApplicationFolders::homeDir()}}},
         {QStringLiteral("device"), DeviceProfile::current().name},
         {QStringLiteral("screen"),
          QJsonObject{{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}}},
         {QStringLiteral("pages"), parts_.watcher->pages()},
         {QStringLiteral("screens"), QJsonArray::fromStringList(parts_.watcher->shownScreens())},
         {QStringLiteral("camera"),
          CameraSource::shared().usesPictures() ? QStringLiteral("pictures") : QStringLiteral("system")},
         {QStringLiteral("devtools"),
          parts_.devtoolsPort ? QJsonValue(*parts_.devtoolsPort) : QJsonValue()}}));
}

// A new launch in the same process: nothing of the run before stays but the journal's numbering.
void SessionRoutes::reset(const RequestMembers &members, const AutomationAnswer &answer) {
    // Settled before anything is closed, so a home that is refused leaves the running app as it
    // was. The error has then already been answered, and answering again here would reply twice.
    const std::optional<QString> home = homeFor(members, answer);
    if (!home)
        return;
    relaunch(*home);
    answerOnceLoaded(*home, answer);
}

std::optional<QString> SessionRoutes::homeFor(const RequestMembers &members, const AutomationAnswer &answer) {
    const std::optional<QString> home = members.text(QStringLiteral("home"));
    if (home) {
        // A relative path stops at the first test, so no folder is prepared for it. A home given
        // by the request leaves nextHome_ null, which is how relaunch knows there is no temporary
        // folder to own.
        if (QDir::isAbsolutePath(*home) && ApplicationFolders::prepareHomeDir(*home))
            return home;
        answer(AutomationReply::error(
            400, QStringLiteral(
                     "The home %1 cannot be used: give an absolute path to a folder that can be written.")
                     .arg(*home)));
        return std::nullopt;
    }
    // Kept apart from freshHome_, because assigning there would delete the folder the app is still
    // running in. The X's are replaced by QTemporaryDir to give a unique name.
    nextHome_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumo-home-XXXXXX"));
    if (nextHome_->isValid() && ApplicationFolders::prepareHomeDir(nextHome_->path()))
        return nextHome_->path();
    answer(AutomationReply::error(
        500, QStringLiteral("No fresh home could be made: %1.").arg(nextHome_->errorString())));
    // Dropped only after its error text is read. Left in place, it would be taken over as the
    // owned home by a later reset that names its own folder.
    nextHome_.reset();
    return std::nullopt;
}

void SessionRoutes::relaunch(const QString &home) {
    // The screens of the old run are closed first; launch settings, home and network are then put
    // back before launchApp, so the new launch starts from them and not from what the last run
    // left.
    ShownScreens::instance().closeAll();
    parts_.controls->restoreLaunchSettings();
    ApplicationFolders::setHomeDir(home);
    // The home before goes once the new one is in use; a home of the test's is never removed.
    freshHome_ = std::move(nextHome_);
    parts_.network->reset();
    parts_.delegate->launchApp();
    parts_.watcher->followPageController();
    // Clients read what happens after the reset event: the launch's own start is part of it.
    parts_.journal->forget();
    // Recorded after forget(), which would otherwise discard this event too.
    parts_.journal->record(QStringLiteral("reset"), {{QStringLiteral("home"), home}});
}

void SessionRoutes::answerOnceLoaded(const QString &home, const AutomationAnswer &answer) {
    LumoCoreViewController *controller = parts_.delegate->pageController();
    LumoViewController *first = controller ? controller->getCurrentVC() : nullptr;
    WebView *view = first ? first->webView() : nullptr;
    // Shared by the two callbacks below, which run after this function has returned. It starts
    // true when there is no web view, since no load signal could then ever end the wait.
    auto loaded = std::make_shared<bool>(view == nullptr);
    if (view)
        QObject::connect(
            view, &WebView::loadFinished, parts_.held,
            [this, loaded] {
                *loaded = true;
                parts_.held->check();
            },
            Qt::SingleShotConnection);
    parts_.held->hold([loaded] { return *loaded; },
                      [this, answer, home](bool timedOut) {
                          if (timedOut) {
                              answer(AutomationReply::error(
                                  504, QStringLiteral("The start page did not load after the reset.")));
                              return;
                          }
                          answer(AutomationReply::json({{QStringLiteral("home"), home},
                                                        {QStringLiteral("pages"), parts_.watcher->pages()}}));
                      },
                      resetLoadTimeoutMs);
}

// Taken once nothing on the screen slides, so that pictures of the same screen compare equal.
void SessionRoutes::screenshot(const RequestMembers &members, const AutomationAnswer &answer) {
    // The optional is read unchecked, so the request must carry a number by the time it gets here.
    const int timeout = int(*members.number(QStringLiteral("timeoutMs")));
    parts_.held->hold(
        &ScreenWaits::isAtRest,
        [this, answer, timeout](bool timedOut) {
            if (timedOut) {
                // The cause is looked up when the time runs out, not when the request came: if no
                // page or screen slides at that moment, the movement is put down to a native
                // screen.
                answer(AutomationReply::error(
                    409, QStringLiteral("The screen did not come to rest within %1 ms: %2 still moving.")
                             .arg(timeout)
                             .arg(SlideAnimation::isAnySliding() ? QStringLiteral("a page or screen is")
                                                                 : QStringLiteral("a native screen is"))));
                return;
            }
            QByteArray png;
            // The buffer writes straight into png, which therefore has to outlive it and holds the
            // whole picture once save returns.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!parts_.delegate->window()->grab().save(&buffer, "PNG")) {
                answer(AutomationReply::error(500, QStringLiteral("The screen could not be grabbed.")));
                return;
            }
            answer({200, png, "image/png"});
        },
        timeout);
}

void SessionRoutes::events(const RequestMembers &members, const AutomationAnswer &answer) {
    const qint64 after = qint64(*members.number(QStringLiteral("after")));
    // A long poll: with after=7 and the last event numbered 7 the request is held, and event 8
    // releases it with the events after 7 and last=8. A client passes that last as its next after,
    // and so misses nothing in between. The timeout flag is ignored because running out of time is
    // no error here: the same answer is given, with whatever the journal then has.
    parts_.held->hold([this, after] { return parts_.journal->lastSeq() > after; },
                      [this, after, answer](bool) {
                          answer(
                              AutomationReply::json({{QStringLiteral("events"), parts_.journal->after(after)},
                                                     {QStringLiteral("last"), parts_.journal->lastSeq()}}));
                      },
                      int(*members.number(QStringLiteral("timeoutMs"))));
}
