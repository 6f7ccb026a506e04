/*
 * Connects Qt's application and window events to the container's launch, navigation and lifecycle.
 * The constructor creates the window and hooks its keys; didFinishLaunching() then builds the
 * first page and the controller around it and makes that controller the window's root. Page
 * actions keep no pointer of their own: they ask pageController() each time and do nothing when it
 * gives null. The setters for the start page and the debug button must run before launchApp(), the
 * one place that reads their values.
 */
#include "app/AppDelegate.h"

#include "app/DebugLumoCoreViewController.h"
#include "core/ContainerViewController.h"
#include "core/Log.h"
#include "core/LumoViewController.h"
#include "core/NotificationCenter.h"
#include "core/WebTouchInput.h"
#include "core/WebView.h"
#include "core/WwwOrigin.h"
#include "platform/views/DeviceScreen.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

// Needs a QGuiApplication already constructed, since both connections use qApp. The event filter
// sees the window's key presses before the window handles them.
AppDelegate::AppDelegate(const DeviceProfile &profile) : window_(std::make_unique<DeviceScreen>(profile)) {
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &AppDelegate::applicationStateChanged);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    window_->window()->installEventFilter(this);
    WebTouchInput::install(window_->window());
}

// Defined here because the header only forward-declares DeviceScreen, and unique_ptr needs the
// complete type to delete it.
AppDelegate::~AppDelegate() = default;

// Launching comes first, so the window already has its root controller when it is shown.
bool AppDelegate::didFinishLaunching() {
    launchApp();
    window_->show();
    return true;
}

void AppDelegate::launchApp() {
    auto page = LumoViewController::create();
    if (!startPageOverride_.isEmpty())
        page->setStartPage(startPageOverride_);
    // The url is read back from the page after the override, so the record and the page name the
    // same start page.
    auto record = std::make_shared<PageInfo>();
    record->url = page->startPage();
    record->slideDir = QStringLiteral("left");
    record->vc = page;
    auto controller =
        LumoCoreViewController::initWithPageObj<DebugLumoCoreViewController>(record, std::nullopt);
    // The debug flag is set before the controller becomes the root: its viewDidLoad() tests
    // isDebug_ and creates no button when it is off at that moment.
    controller->setViewControllers({page}, true);
    controller->setNavigationBarHidden(true);
    controller->setDebug(debugButtonShown_);
    window_->setRootViewController(controller);
}

bool AppDelegate::startPageFound() const {
    const LumoCoreViewController *controller = pageController();
    const PageInfoPtr first = controller ? controller->getFirstPage() : nullptr;
    return first && first->vc && !first->vc->startPageMissing();
}

// Null too when the root is some other kind of controller, as qobject_cast checks the type.
LumoCoreViewController *AppDelegate::pageController() const {
    return qobject_cast<LumoCoreViewController *>(window_->rootViewController());
}

void AppDelegate::reloadTopPageAfterChange(const QString &file) {
    Log::print(QStringLiteral("%@ changed: reloading the top page."), {file});
    LumoCoreViewController *controller = pageController();
    LumoViewController *top = controller ? controller->getCurrentVC() : nullptr;
    if (!top || !top->webView())
        return;
    // A page showing the not-found text has no document of its own to reload: its start page may exist now.
    const auto start = ContainerViewController::resolveStartPage(top->startPage());
    // True when the start page is in www/ but the web view is elsewhere, at the not-found text or
    // on a site reached by a link; the start page is then loaded. A page already in www/, or one
    // whose start page is outside it, reloads where it is.
    if (start && WwwOrigin::contains(*start) && !WwwOrigin::contains(top->webView()->url()))
        top->loadUrl(*start);
    else
        top->webView()->reload();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event) {
    if (watched != window_->window() || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Modifiers are compared exactly, so Ctrl+Alt+Left or Shift+F5 is not taken here. Returning
    // true consumes the key, and the page does not see it.
    if (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier) {
        goBack();
        return true;
    }
    if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
        refreshTopPage();
        return true;
    }
    return false;
}

// As the page plugin's back without a script; the start page stays.
// The top page's own history first (a link followed inside it), then the page stack.
void AppDelegate::goBack() {
    LumoCoreViewController *controller = pageController();
    LumoViewController *top = controller ? controller->getCurrentVC() : nullptr;
    if (top && top->webView() && top->webView()->goBackInHistory())
        return;
    if (controller && controller->pageStack().size() > 1)
        controller->pop(std::nullopt);
}

// The second row of the debug menu ends in the same controller call.
void AppDelegate::refreshTopPage() {
    if (LumoCoreViewController *controller = pageController())
        controller->refreshViewController();
}

// One change can post two notifications, in order: active to hidden gives willResignActive, then
// didEnterBackground; hidden to active gives willEnterForeground, then didBecomeActive. Hidden to
// suspended posts nothing, as both count as background.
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
    // Stored last, because each test above compares the new state with the previous one.
    lastState_ = state;
}

void AppDelegate::applicationWillTerminate() {
    // Keeps the notification and the clean-up to one run, even if the quit signal comes again.
    if (terminated_)
        return;
    terminated_ = true;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(willTerminate));
    ContainerViewController::cleanTemporaryDirectory();
}
