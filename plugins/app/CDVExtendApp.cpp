#include "plugins/app/CDVExtendApp.h"

#include "core/JsonText.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/ApplicationInfo.h"
#include "platform/device/DeviceProfile.h"
#include "plugins/app/ProgressOverlay.h"
#include "platform/device/UrlSchemeHandlers.h"
#include "plugins/app/QLViewController.h"

#include <QUrl>

#include <cmath>

LUMO_REGISTER_PLUGIN(CDVExtendApp)

namespace {

constexpr int hintDurationMs = 2000;
constexpr qreal hintMargin = 10;
constexpr qreal hintYOffset = 150;

void insertPresent(QVariantMap &map, const QString &member, const ApplicationInfo &info, const QString &key) {
    const QVariant value = info.value(key);
    if (value.isValid())
        map.insert(member, value.toString());
}

// A left-out or null argument reads as the empty text.
std::optional<QString> optionalText(const PluginCommand &command, qsizetype index) {
    if (!command.hasArgument(index) || command.argument(index).isNull())
        return QString();
    return command.textArgument(index);
}

// True when left out; a boolean or a number otherwise.
std::optional<bool> blockingArgument(const PluginCommand &command) {
    if (!command.hasArgument(2))
        return true;
    const QVariant value = command.argument(2);
    const int type = value.metaType().id();
    if (type == QMetaType::Bool || type == QMetaType::Double || type == QMetaType::Int ||
        type == QMetaType::LongLong)
        return value.toBool();
    return std::nullopt;
}

} // namespace

QQuickItem *CDVExtendApp::pageView() const {
    LumoViewController *page = lumoViewController();
    return page ? page->view() : nullptr;
}

ViewController *CDVExtendApp::presenter() const {
    if (LumoCoreViewController *core = lumoCoreVC())
        return core;
    return lumoViewController();
}

void CDVExtendApp::answerJsonText(const PluginCommand &command, const QVariantMap &object) {
    sendResult(PluginResult::withStatus(PluginResult::OK, JsonText::write(object).value_or(QString())),
               command.callbackId);
}

void CDVExtendApp::fail(const PluginCommand &command, const QString &text) {
    sendResult(PluginResult::withStatus(PluginResult::ERROR, text), command.callbackId);
}

void CDVExtendApp::hint(const PluginCommand &command) {
    const std::optional<QString> text = command.textArgument(0);
    if (!text) {
        fail(command, QStringLiteral("The hint must be a text."));
        return;
    }
    ProgressOverlay *overlay = ProgressOverlay::create(pageView());
    if (!overlay)
        return;
    overlay->setSpinnerShown(false);
    overlay->setLabel(*text);
    overlay->setMargin(hintMargin);
    overlay->setYOffset(hintYOffset);
    overlay->setBlocking(false);
    overlay->setRemovedWhenHidden(true);
    overlay->show();
    overlay->hideAfter(hintDurationMs);
    mbhint_ = overlay;
}

void CDVExtendApp::progressStart(const PluginCommand &command) {
    const std::optional<QString> label = command.textArgument(0);
    const std::optional<QString> details = optionalText(command, 1);
    const std::optional<bool> blocking = blockingArgument(command);
    if (!label || !details || !blocking) {
        fail(command,
             QStringLiteral("progressStart takes a label text, a details text and an optional boolean."));
        return;
    }
    if (!mbprogress_)
        mbprogress_ = ProgressOverlay::create(pageView());
    if (!mbprogress_)
        return;
    mbprogress_->bringToFront();
    mbprogress_->setLabel(*label);
    mbprogress_->setDetails(*details);
    mbprogress_->setSquare(true);
    mbprogress_->setMargin(ProgressOverlay::standardMargin);
    mbprogress_->setYOffset(0);
    mbprogress_->setSpinnerShown(true);
    mbprogress_->setBlocking(*blocking);
    mbprogress_->show();
}

void CDVExtendApp::progressStop(const PluginCommand &) {
    if (mbprogress_)
        mbprogress_->hide();
}

void CDVExtendApp::isExistApp(const PluginCommand &command) {
    const std::optional<QString> location = command.textArgument(0);
    if (!location) {
        fail(command, QStringLiteral("The location must be a text."));
        return;
    }
    sendResult(PluginResult::withStatus(PluginResult::OK, UrlSchemeHandlers::canOpen(*location)),
               command.callbackId);
}

void CDVExtendApp::runApp(const PluginCommand &command) {
    const std::optional<QString> location = command.textArgument(0);
    if (!location) {
        Log::write(QStringLiteral("CDVExtendApp runApp: the location must be a text; nothing opened."));
        return;
    }
    QString error;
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
    answerJsonText(command, answer);
}

void CDVExtendApp::getSize(const PluginCommand &command) {
    const DeviceProfile &device = DeviceProfile::current();
    const QVariantMap answer{
        {QStringLiteral("width"), qint64(std::floor(device.screenSize.width() * device.scale))},
        {QStringLiteral("height"), qint64(std::floor(device.screenSize.height() * device.scale))}};
    answerJsonText(command, answer);
}

void CDVExtendApp::setVariable(const PluginCommand &command) {
    const std::optional<QString> key = command.textArgument(0);
    if (!key || !command.hasArgument(1)) {
        fail(command, QStringLiteral("setVariable takes a key text and a value."));
        return;
    }
    LumoCoreViewController *core = lumoCoreVC();
    if (!core) {
        fail(command, QStringLiteral("This page is in no page controller; nothing stored."));
        return;
    }
    core->globalVariable().insert(*key, command.argument(1));
}

void CDVExtendApp::getVariable(const PluginCommand &command) {
    const std::optional<QString> key = command.textArgument(0);
    if (!key) {
        fail(command, QStringLiteral("The key must be a text."));
        return;
    }
    LumoCoreViewController *core = lumoCoreVC();
    const QVariant value = core ? core->globalVariable().value(*key) : QVariant();
    sendResult(PluginResult::withStatus(PluginResult::OK, value), command.callbackId);
}

void CDVExtendApp::openFile(const PluginCommand &command) {
    const std::optional<QString> path = command.textArgument(0);
    if (!path) {
        fail(command, QStringLiteral("The file path must be a text."));
        return;
    }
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
    preview->setQlFileUrl(QUrl::fromLocalFile(*path));
    if (from->presentedViewController())
        from->dismissViewController(false);
    from->presentViewController(preview, true);
    sendResult(PluginResult::withStatus(PluginResult::OK, QStringLiteral("ok")), command.callbackId);
}

void CDVExtendApp::getAppDirectoryEntry(const PluginCommand &command) {
    const QVariantMap answer{{QStringLiteral("home"), ApplicationFolders::homeDir()},
                             {QStringLiteral("documents"), ApplicationFolders::documentsDir()},
                             {QStringLiteral("caches"), ApplicationFolders::cachesDir()},
                             {QStringLiteral("tmp"), ApplicationFolders::tmpDir() + QLatin1Char('/')}};
    answerJsonText(command, answer);
}

void CDVExtendApp::exit(const PluginCommand &) {
    LumoCoreViewController *core = lumoCoreVC();
    if (!core)
        return;
    if (NavigationController *enclosing = core->navigationController()) {
        enclosing->popViewController(true);
        return;
    }
    core->dismissViewController(true);
}

void CDVExtendApp::getSimInfo(const PluginCommand &) {}
