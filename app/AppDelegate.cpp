#include "app/AppDelegate.h"

#include "app/DebugLumoCoreViewController.h"
#include "core/ContainerViewController.h"
#include "core/LumoViewController.h"
#include "core/NotificationCenter.h"
#include "platform/DeviceScreen.h"

#include <QGuiApplication>

AppDelegate::AppDelegate(const DeviceProfile &profile) : window_(std::make_unique<DeviceScreen>(profile)) {
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &AppDelegate::applicationStateChanged);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::didFinishLaunching() {
    launchApp();
    window_->show();
    return true;
}

void AppDelegate::launchApp() {
    auto page = LumoViewController::create();
    if (!startPageOverride_.isEmpty())
        page->setStartPage(startPageOverride_);
    auto record = std::make_shared<PageInfo>();
    record->url = page->startPage();
    record->slideDir = QStringLiteral("left");
    record->vc = page;
    auto controller =
        LumoCoreViewController::initWithPageObj<DebugLumoCoreViewController>(record, std::nullopt);
    controller->setViewControllers({page}, true);
    controller->setNavigationBarHidden(true);
    controller->setDebug(true);
    window_->setRootViewController(controller);
}

LumoCoreViewController *AppDelegate::pageController() const {
    return qobject_cast<LumoCoreViewController *>(window_->rootViewController());
}

void AppDelegate::applicationStateChanged(Qt::ApplicationState state) {
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const bool wasBackground = lastState_ == Qt::ApplicationHidden || lastState_ == Qt::ApplicationSuspended;
    const bool isBackground = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    if (lastState_ == Qt::ApplicationActive && state != Qt::ApplicationActive)
        center.post(QString::fromLatin1(willResignActive));
    if (!wasBackground && isBackground)
        center.post(QString::fromLatin1(didEnterBackground));
    if (wasBackground && !isBackground)
        center.post(QString::fromLatin1(willEnterForeground));
    if (state == Qt::ApplicationActive && lastState_ != Qt::ApplicationActive)
        center.post(QString::fromLatin1(didBecomeActive));
    lastState_ = state;
}

void AppDelegate::applicationWillTerminate() {
    if (terminated_)
        return;
    terminated_ = true;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(willTerminate));
    ContainerViewController::cleanTemporaryDirectory();
}
