/*
 * Offers application services to page script as named actions. Registration ties each name to a
 * method, which reads its arguments from the command, refuses a bad one through fail and otherwise
 * acts, answering where it has a result. Overlays are laid over the page's view: each hint gets a
 * new one, while progressStart and progressStop share the one in progress_. Variables live in the
 * page controller rather than here, so they outlast this object's own page.
 */
#include "plugins/app/CDVExtendApp.h"

#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "platform/device/DeviceProfile.h"
#include "platform/device/UrlSchemeHandlers.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/ApplicationInfo.h"
#include "plugins/app/ProgressOverlay.h"
#include "plugins/app/QLViewController.h"

#include <QUrl>

#include <cmath>

namespace {

// The constant exists for its initializer, which runs during static initialization and so
// registers the actions before anything asks for them.
const bool registered = PluginRegistry::add<CDVExtendApp>(
    QStringLiteral("ExtendApp"), {{"hint", &CDVExtendApp::hint},
                                  {"progressStart", &CDVExtendApp::progressStart},
                                  {"progressStop", &CDVExtendApp::progressStop},
                                  {"isExistApp", &CDVExtendApp::isExistApp},
                                  {"runApp", &CDVExtendApp::runApp},
                                  {"getInfo", &CDVExtendApp::getInfo},
                                  {"getSize", &CDVExtendApp::getSize},
                                  {"setVariable", &CDVExtendApp::setVariable},
                                  {"getVariable", &CDVExtendApp::getVariable},
                                  {"openFile", &CDVExtendApp::openFile},
                                  {"getAppDirectoryEntry", &CDVExtendApp::getAppDirectoryEntry},
                                  {"exit", &CDVExtendApp::exit},
                                  {"getSimInfo", &CDVExtendApp::getSimInfo}});

constexpr int hintDurationMs = 2000;
constexpr qreal hintMargin = 10;
// Moves the hint below the middle: a box 40 high in a view 800 high starts at (800 - 40) / 2 + 150
// = 530.
constexpr qreal hintYOffset = 150;

void insertPresent(QVariantMap &map, const QString &member, const ApplicationInfo &info, const QString &key) {
    const QVariant value = info.value(key);
    // A key that the application info lacks leaves its member out of the answer, rather than
    // giving it as empty text.
    if (value.isValid())
        map.insert(member, value.toString());
}

// A left-out or null argument reads as the empty text.
Argument<QString> optionalText(const PluginCommand &command, qsizetype index, const QString &name) {
    return command.isAbsent(index) ? Argument<QString>::of(QString()) : command.text(index, name);
}

// True when left out.
Argument<bool> blockingArgument(const PluginCommand &command) {
    return command.hasArgument(2) ? command.boolean(2, QStringLiteral("blocking")) : Argument<bool>::of(true);
}

} // namespace

// Null when there is no page controller. Callers may hand that straight to
// ProgressOverlay::create, which then makes nothing and returns null.
QQuickItem *CDVExtendApp::pageView() const {
    LumoViewController *page = lumoViewController();
    return page ? page->view() : nullptr;
}

void CDVExtendApp::hint(const PluginCommand &command) {
    const Argument<QString> text = command.text(0, QStringLiteral("hint"));
    if (!text) {
        fail(command, text.error());
        return;
    }
    // Kept apart from progress_, so a hint neither changes a running progress overlay nor is
    // hidden by progressStop.
    ProgressOverlay *overlay = ProgressOverlay::create(pageView());
    if (!overlay)
        return;
    overlay->setSpinnerShown(false);
    overlay->setLabel(*text);
    overlay->setMargin(hintMargin);
    overlay->setYOffset(hintYOffset);
    overlay->setBlocking(false);
    // No pointer to this overlay is kept, so it has to delete itself after fading out. Otherwise
    // each hint would stay as a hidden child of the view until the page goes.
    overlay->setRemovedWhenHidden(true);
    overlay->show();
    // Has to follow show(), which stops the hide timer. In the opposite order the hint would stay
    // up.
    overlay->hideAfter(hintDurationMs);
}

void CDVExtendApp::progressStart(const PluginCommand &command) {
    const Argument<QString> label = command.text(0, QStringLiteral("label"));
    const Argument<QString> details = optionalText(command, 1, QStringLiteral("details"));
    const Argument<bool> blocking = blockingArgument(command);
    // All three arguments are checked before the overlay is touched, so a refused call leaves a
    // progress overlay already on screen as it was.
    if (const QString error = firstRefusal({label.error(), details.error(), blocking.error()});
        !error.isEmpty()) {
        fail(command, error);
        return;
    }
    // The guarded pointer turns null when the view takes its overlay with it, so a new one is made
    // only then or on the first call.
    if (!progress_)
        progress_ = ProgressOverlay::create(pageView());
    if (!progress_)
        return;
    // A reused overlay may by now lie under children added to the view after it, such as a later
    // hint.
    progress_->bringToFront();
    progress_->setLabel(*label);
    // Set even when empty, since the overlay may still hold the details of the previous call.
    progress_->setDetails(*details);
    progress_->setSquare(true);
    progress_->setMargin(ProgressOverlay::standardMargin);
    progress_->setYOffset(0);
    progress_->setSpinnerShown(true);
    progress_->setBlocking(*blocking);
    progress_->show();
}

// Hides the overlay but keeps it for the next progressStart. Starts are not counted: one stop
// hides it however many came before.
void CDVExtendApp::progressStop(const PluginCommand &) {
    if (progress_)
        progress_->hide();
}

void CDVExtendApp::isExistApp(const PluginCommand &command) {
    const Argument<QString> location = command.text(0, QStringLiteral("location"));
    if (!location) {
        fail(command, location.error());
        return;
    }
    succeed(command, UrlSchemeHandlers::canOpen(*location));
}

void CDVExtendApp::runApp(const PluginCommand &command) {
    const Argument<QString> location = command.text(0);
    if (!location) {
        Log::write(QStringLiteral("CDVExtendApp runApp: the location must be a text; nothing opened."));
        return;
    }
    QString error;
    // The reason goes to the log, because this action sends no answer to the page.
    if (!UrlSchemeHandlers::open(*location, &error))
        Log::print(QStringLiteral("CDVExtendApp runApp: nothing can open %@: %@"), {*location, error});
}

void CDVExtendApp::getInfo(const PluginCommand &command) {
    const ApplicationInfo info = ApplicationInfo::current();
    QVariantMap answer;
    insertPresent(answer, QStringLiteral("id"), info, QStringLiteral("CFBundleIdentifier"));
    insertPresent(answer, QStringLiteral("versionCode"), info, QStringLiteral("CFBundleVersion"));
    insertPresent(answer, QStringLiteral("versionName"), info, QStringLiteral("CFBundleShortVersionString"));
    insertPresent(answer, QStringLiteral("appName"), info, QStringLiteral("CFBundleDisplayName"));
    succeedWithJsonText(command, answer);
}

void CDVExtendApp::getSize(const PluginCommand &command) {
    const DeviceProfile &device = DeviceProfile::current();
    // Logical size times scale, rounded down to whole pixels: 411.4 wide at a scale of 2.625 is
    // 1079.925, answered as 1079.
    const QVariantMap answer{
        {QStringLiteral("width"), qint64(std::floor(device.screenSize.width() * device.scale))},
        {QStringLiteral("height"), qint64(std::floor(device.screenSize.height() * device.scale))}};
    succeedWithJsonText(command, answer);
}

void CDVExtendApp::setVariable(const PluginCommand &command) {
    const Argument<QString> key = command.text(0, QStringLiteral("key"));
    // One branch serves two refusals. A bad key is reported first, and a missing value only when
    // the key is good.
    if (!key || !command.hasArgument(1)) {
        fail(command,
             key ? command.mustBe(1, QStringLiteral("a value"), QStringLiteral("value")) : key.error());
        return;
    }
    LumoCoreViewController *core = lumoCoreVC();
    if (!core) {
        fail(command, QStringLiteral("This page is in no page controller; nothing stored."));
        return;
    }
    // The value is stored as it came, without a check of its type, and replaces an earlier one
    // under the same key.
    core->globalVariable().insert(*key, command.argument(1));
}

void CDVExtendApp::getVariable(const PluginCommand &command) {
    const Argument<QString> key = command.text(0, QStringLiteral("key"));
    if (!key) {
        fail(command, key.error());
        return;
    }
    LumoCoreViewController *core = lumoCoreVC();
    // An unknown key and a page without a controller both answer with an invalid variant, so the
    // caller cannot tell them apart. setVariable does refuse the second case.
    succeed(command, core ? core->globalVariable().value(*key) : QVariant());
}

void CDVExtendApp::openFile(const PluginCommand &command) {
    const Argument<QString> path = command.text(0, QStringLiteral("path"));
    if (!path) {
        fail(command, path.error());
        return;
    }
    // Only an empty path is refused here. Whether the file exists is not checked before the answer
    // goes out.
    if (path->isEmpty()) {
        fail(command, QStringLiteral("cannot open file."));
        return;
    }
    ViewController *from = presenter();
    if (!from) {
        fail(command, QStringLiteral("This page is gone; no preview opened."));
        return;
    }
    auto preview = QLViewController::create();
    // The argument is a plain path, not a URL. This conversion keeps a character such as # as part
    // of the file name instead of starting a fragment.
    preview->setQlFileUrl(QUrl::fromLocalFile(*path));
    // A controller already presented is taken down first, without animation, so that the preview
    // does not meet it still in place.
    if (from->presentedViewController())
        from->dismissViewController(false);
    from->presentViewController(preview, true);
    succeed(command, QStringLiteral("ok"));
}

void CDVExtendApp::getAppDirectoryEntry(const PluginCommand &command) {
    // A slash is added to tmp alone; the other folders go out just as ApplicationFolders gives
    // them.
    const QVariantMap answer{{QStringLiteral("home"), ApplicationFolders::homeDir()},
                             {QStringLiteral("documents"), ApplicationFolders::documentsDir()},
                             {QStringLiteral("caches"), ApplicationFolders::cachesDir()},
                             {QStringLiteral("tmp"), ApplicationFolders::tmpDir() + QLatin1Char('/')}};
    succeedWithJsonText(command, answer);
}

void CDVExtendApp::exit(const PluginCommand &) {
    LumoCoreViewController *core = lumoCoreVC();
    if (!core)
        return;
    // Inside a navigation controller, leaving means popping, and the return keeps the dismissal
    // below from running as well. Without one, the controller is dismissed instead.
    if (NavigationController *enclosing = core->navigationController()) {
        enclosing->popViewController(true);
        return;
    }
    core->dismissViewController(true);
}

void CDVExtendApp::getSimInfo(const PluginCommand &) {}
