#include "app/automation/ApplicationWatcher.h"

#include "app/AppDelegate.h"
#include "app/automation/EventJournal.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"
#include "platform/device/DesktopNotifications.h"
#include "platform/device/UrlSchemeHandlers.h"
#include "platform/views/DeviceScreen.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickWindow>

namespace {

// Parts of every screen, not screens of their own.
const QStringList chrome{QStringLiteral("StatusBar"), QStringLiteral("NavigationBar"),
                         QStringLiteral("SystemButton"), QStringLiteral("PageWebView")};

QString componentFile(const QQuickItem *item) {
    const QQmlContext *context = item ? qmlContext(item) : nullptr;
    return context ? context->baseUrl().toString() : QString();
}

bool isShown(const QQuickItem *item) {
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() <= 0)
            return false;
    return true;
}

// The roots of the screens made from QML files.
void collectScreens(QQuickItem *item, QList<QPair<QPointer<QQuickItem>, QString>> &found) {
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const QString file = componentFile(item);
    // A screen is a QML file's root placed on an item made in C++ (a layer, a controller's view).
    if (file.endsWith(QLatin1String(".qml")) && item->parentItem() &&
        componentFile(item->parentItem()).isEmpty()) {
        const QString name = QFileInfo(QUrl(file).path()).completeBaseName();
        if (!chrome.contains(name)) {
            // What a screen holds is part of it, never a screen of its own.
            if (isShown(item))
                found.append({QPointer<QQuickItem>(item), name});
            return;
        }
    }
    for (QQuickItem *child : item->childItems())
        collectScreens(child, found);
}

QString consoleLevel(int level) {
    switch (level) {
    case 1:
        return QStringLiteral("warning");
    case 2:
        return QStringLiteral("error");
    default:
        return QStringLiteral("info");
    }
}

QJsonObject noticeFields(const DesktopNotifications::Notice &notice) {
    QJsonObject hints = QJsonObject::fromVariantMap(notice.hints);
    const QJsonDocument data =
        QJsonDocument::fromJson(notice.hints.value(QStringLiteral("x-lumo-data")).toByteArray());
    return {{QStringLiteral("appName"), notice.appName},
            {QStringLiteral("summary"), notice.summary},
            {QStringLiteral("body"), notice.body},
            {QStringLiteral("actions"), QJsonArray::fromStringList(notice.actions)},
            {QStringLiteral("hints"), hints},
            {QStringLiteral("data"), data.isObject() ? QJsonValue(data.object()) : QJsonValue()},
            {QStringLiteral("expireTimeoutMs"), notice.expireTimeoutMs}};
}

} // namespace

ApplicationWatcher::ApplicationWatcher(AppDelegate *delegate, EventJournal *journal)
    : delegate_(delegate), journal_(journal) {
    Log::setTap([this](const QString &line) {
        QMetaObject::invokeMethod(
            this, [this, line] { logLine(line); }, Qt::QueuedConnection);
    });
    UrlSchemeHandlers::setObserver([this](const QString &location) {
        journal_->record(QStringLiteral("urlOpened"), {{QStringLiteral("url"), location}});
    });
    DesktopNotifications::setObserver([this](const DesktopNotifications::Notice &notice) {
        journal_->record(QStringLiteral("notice"), noticeFields(notice));
    });
    connect(&screenTimer_, &QTimer::timeout, this, &ApplicationWatcher::checkScreens);
    screenTimer_.start(screenCheckMs);
    followPageController();
}

ApplicationWatcher::~ApplicationWatcher() {
    Log::setTap({});
    UrlSchemeHandlers::setObserver({});
    DesktopNotifications::setObserver({});
}

void ApplicationWatcher::followPageController() {
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    stack_.clear();
    controller_ = delegate_->pageController();
    if (!controller_)
        return;
    connect(controller_, &LumoCoreViewController::pageStackChanged, this,
            &ApplicationWatcher::pageStackChanged);
    pageStackChanged();
}

void ApplicationWatcher::pageStackChanged() {
    QList<QPointer<LumoViewController>> now;
    for (const PageInfoPtr &page : controller_->pageStack())
        now.append(page->vc.get());
    for (qsizetype i = stack_.size() - 1; i >= 0; --i) {
        if (now.contains(stack_.at(i)))
            continue;
        journal_->record(QStringLiteral("pagePopped"),
                         {{QStringLiteral("index"), i}, {QStringLiteral("pageId"), pageIdOf(stack_.at(i))}});
    }
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (stack_.contains(now.at(i)) || !now.at(i))
            continue;
        watchPage(now.at(i));
        journal_->record(QStringLiteral("pagePushed"),
                         {{QStringLiteral("index"), i},
                          {QStringLiteral("url"), controller_->pageStack().at(i)->url},
                          {QStringLiteral("pageId"), pageIdOf(now.at(i))}});
    }
    stack_ = now;
}

void ApplicationWatcher::watchPage(LumoViewController *page) {
    const QString id = QStringLiteral("p%1").arg(nextPageId_++);
    pageIds_.insert(page, id);
    connect(page, &QObject::destroyed, this, [this, page] { pageIds_.remove(page); });
    watchWebView(page);
}

// A page's web view is made with its view, which may come after the page joins the stack.
void ApplicationWatcher::watchWebView(LumoViewController *page) {
    WebView *view = page->webView();
    if (!view || watchedViews_.contains(view))
        return;
    watchedViews_.insert(view, {});
    connect(view, &QObject::destroyed, this, [this, view] { watchedViews_.remove(view); });
    const auto forget = [this, view] { watchedViews_[view] = {watchedViews_[view].document + 1, false}; };
    connect(view, &WebView::loadStarted, this, forget);
    connect(view, &WebView::loadFinished, this, forget);
    const QString id = pageIdOf(page);
    connect(view, &WebView::consoleMessage, this, [this, id](int level, const QString &message) {
        journal_->record(QStringLiteral("console"), {{QStringLiteral("page"), id},
                                                     {QStringLiteral("level"), consoleLevel(level)},
                                                     {QStringLiteral("text"), message}});
    });
}

// Tells each page its id until the page has taken it; a new document forgets it.
void ApplicationWatcher::givePageIds() {
    for (const QPointer<LumoViewController> &page : std::as_const(stack_)) {
        WebView *view = page ? page->webView() : nullptr;
        if (!view || !watchedViews_.contains(view) || watchedViews_[view].holdsId)
            continue;
        const QString script =
            QStringLiteral("window.lumo ? (window.lumo.pageId = '%1', true) : false").arg(pageIdOf(page));
        const int document = watchedViews_[view].document;
        view->evaluateScript(script, [this, view = QPointer<WebView>(view), document](const QVariant &taken) {
            // An answer from a document that has since been replaced says nothing about the new one.
            if (view && taken.toBool() && watchedViews_.contains(view) &&
                watchedViews_[view].document == document)
                watchedViews_[view].holdsId = true;
        });
    }
}

QString ApplicationWatcher::pageIdOf(const LumoViewController *page) const {
    return pageIds_.value(page);
}

QJsonArray ApplicationWatcher::pages() const {
    QJsonArray pages;
    if (!controller_)
        return pages;
    const QList<PageInfoPtr> &stack = controller_->pageStack();
    for (qsizetype i = 0; i < stack.size(); ++i) {
        const LumoViewController *page = stack.at(i)->vc.get();
        const WebView *view = page ? page->webView() : nullptr;
        QQuickItem *item = view ? const_cast<WebView *>(view)->item() : nullptr;
        pages.append(
            QJsonObject{{QStringLiteral("index"), i},
                        {QStringLiteral("url"), view ? view->url().toString() : stack.at(i)->url},
                        {QStringLiteral("title"), item ? item->property("title").toString() : QString()},
                        {QStringLiteral("loading"), item ? item->property("loading").toBool() : true},
                        {QStringLiteral("pageId"), pageIdOf(page)}});
    }
    return pages;
}

QStringList ApplicationWatcher::shownScreens() const {
    QStringList names;
    for (const auto &[item, name] : screens_)
        if (item)
            names << name;
    return names;
}

void ApplicationWatcher::checkScreens() {
    for (const QPointer<LumoViewController> &page : std::as_const(stack_))
        if (page)
            watchWebView(page);
    givePageIds();
    QList<QPair<QPointer<QQuickItem>, QString>> now;
    if (DeviceScreen *screen = delegate_->window())
        collectScreens(screen->window()->contentItem(), now);
    for (const auto &[item, name] : std::as_const(screens_))
        if (!item || !now.contains(qMakePair(item, name)))
            journal_->record(QStringLiteral("screenClosed"), {{QStringLiteral("screen"), name}});
    for (const auto &[item, name] : std::as_const(now))
        if (!screens_.contains(qMakePair(item, name)))
            journal_->record(QStringLiteral("screenShown"), {{QStringLiteral("screen"), name}});
    screens_ = now;
}

void ApplicationWatcher::logLine(const QString &line) {
    journal_->record(QStringLiteral("log"), {{QStringLiteral("text"), line}});
}
