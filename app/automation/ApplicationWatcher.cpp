/*
 * Turns what other parts of the application announce into journal records and keeps the ids by
 * which pages are known. A change of the page stack is compared with the last one seen, a new page
 * gets an id and its web view is watched as soon as it exists, and a finished load is recorded
 * after the document has been offered the id and the DevTools target has been looked up. The page
 * controller can be replaced, so followPageController must run after a new launch. The maps of ids
 * and holders are keyed by address and emptied by the destroyed signals.
 */
#include "app/automation/ApplicationWatcher.h"

#include "app/AppDelegate.h"
#include "app/automation/EventJournal.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/PageConsoleMessage.h"
#include "core/WebView.h"
#include "platform/device/OutgoingActivity.h"
#include "platform/views/ShownScreens.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>

namespace {

// Levels other than 1 and 2, 0 included, are recorded as info, so an unexpected number still gives
// a record with a level.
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
    // The hint is expected to hold JSON text. When it is missing, the bytes are empty, the parse
    // gives no object, and the data member below becomes null instead of an empty object.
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

ApplicationWatcher::ApplicationWatcher(AppDelegate *delegate, EventJournal *journal,
                                       std::optional<int> inspectorPort)
    : delegate_(delegate), journal_(journal), targets_(inspectorPort) {
    // Entries may come from any thread; the journal lives on this one.
    logSink_ = Log::addSink([this](const Log::Entry &, const QString &line) {
        // Queued even when the entry comes from this thread, so record runs from the event loop
        // and not inside the logging call. With this as the context, Qt drops calls still queued
        // when the watcher is destroyed.
        QMetaObject::invokeMethod(
            this,
            [this, line] {
                journal_->record(QStringLiteral("log"), {{QStringLiteral("text"), line}});
            },
            Qt::QueuedConnection);
    });
    connect(&OutgoingActivity::instance(), &OutgoingActivity::locationHandedOver, this,
            [this](const QString &location) {
                journal_->record(QStringLiteral("urlOpened"), {{QStringLiteral("url"), location}});
            });
    connect(&OutgoingActivity::instance(), &OutgoingActivity::noticeHandedOver, this,
            [this](const DesktopNotifications::Notice &notice) {
                journal_->record(QStringLiteral("notice"), noticeFields(notice));
            });
    connect(&ShownScreens::instance(), &ShownScreens::shown, this, [this](const QString &name, bool settled) {
        journal_->record(QStringLiteral("screenShown"),
                         {{QStringLiteral("screen"), name}, {QStringLiteral("settled"), settled}});
    });
    connect(&ShownScreens::instance(), &ShownScreens::closed, this,
            [this](const QString &name, bool settled) {
                journal_->record(QStringLiteral("screenClosed"),
                                 {{QStringLiteral("screen"), name}, {QStringLiteral("settled"), settled}});
            });
    // The remembered stack is still empty here, so pages that are already up are recorded as
    // pushed and get their ids like later ones.
    followPageController();
}

ApplicationWatcher::~ApplicationWatcher() {
    // The sink's lambda holds a bare this, so it has to be unregistered before the object goes.
    Log::removeSink(logSink_);
}

// Moves the watcher to the delegate's current controller. The old stack is forgotten without
// pagePopped records, and the call at the end then records the pages of the new stack as pushed.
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

// Records the difference between the remembered stack and the controller's: first the pops from
// the top down, then the pushes from the bottom up. Going from A, B, C to A, D gives C popped at
// 2, B popped at 1, then D pushed at 1.
void ApplicationWatcher::pageStackChanged() {
    QList<QPointer<LumoViewController>> now;
    for (const PageInfoPtr &page : controller_->pageStack())
        now.append(page->vc.get());
    for (qsizetype i = stack_.size() - 1; i >= 0; --i) {
        if (now.contains(stack_.at(i)))
            continue;
        // A page already destroyed has turned into a null pointer and its id has been removed, so
        // a pop recorded for it carries an empty pageId.
        journal_->record(QStringLiteral("pagePopped"),
                         {{QStringLiteral("index"), i}, {QStringLiteral("pageId"), pageIdOf(stack_.at(i))}});
    }
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (stack_.contains(now.at(i)) || !now.at(i))
            continue;
        // Comes before the record, which reads the id that watchPage assigns.
        watchPage(now.at(i));
        journal_->record(QStringLiteral("pagePushed"),
                         {{QStringLiteral("index"), i},
                          {QStringLiteral("url"), controller_->pageStack().at(i)->url},
                          {QStringLiteral("pageId"), pageIdOf(now.at(i))}});
    }
    // Both loops compare with the old stack, so it is replaced only after them.
    stack_ = now;
    emit pagesChanged();
}

// Ids run p1, p2 and so on. The counter is not set back when the controller is replaced, so an id
// is not given twice in the life of this watcher.
void ApplicationWatcher::watchPage(LumoViewController *page) {
    const QString id = QStringLiteral("p%1").arg(nextPageId_++);
    pageIds_.insert(page, id);
    // The address is used as a key only. Without the removal, a new page allocated at the same
    // address would find the old page's id.
    connect(page, &QObject::destroyed, this, [this, page] { pageIds_.remove(page); });
    // A page may be pushed before its view is loaded and then has no web view yet; the watching is
    // put off until viewLoaded, once.
    if (page->webView())
        watchWebView(page);
    else
        connect(
            page, &ViewController::viewLoaded, this, [this, page] { watchWebView(page); },
            Qt::SingleShotConnection);
}

void ApplicationWatcher::watchWebView(LumoViewController *page) {
    WebView *view = page->webView();
    if (!view)
        return;
    const QString id = pageIdOf(page);
    // The entry says two things: its value, whether the document holds the id, and its presence,
    // that the view is still alive. giveId relies on both.
    holdsId_.insert(view, false);
    connect(view, &QObject::destroyed, this, [this, view] { holdsId_.remove(view); });
    // The id lives in the document's window.lumo, so a new document starts without it and has to
    // be offered it again.
    connect(view, &WebView::loadStarted, this, [this, view] { holdsId_[view] = false; });
    connect(view, &WebView::loadFinished, this, [this, view, id] { documentLoaded(view, id); });
    connect(view, &WebView::consoleMessage, this,
            [this, id](int level, const QString &message, int lineNumber, const QString &sourceId) {
                recordConsole(id, level, message, lineNumber, sourceId);
            });
    // A document that finished loading before the view was watched (a load not yet begun is not one).
    if (view->loadState() == WebView::LoadState::Loaded && !view->url().isEmpty())
        documentLoaded(view, id);
}

// The text as the page wrote it; the place of the call in members of its own.
void ApplicationWatcher::recordConsole(const QString &id, int level, const QString &message, int lineNumber,
                                       const QString &sourceId) {
    if (PageConsoleMessage::isClaimed(message))
        return;
    const PageConsoleMessage::Parts parts = PageConsoleMessage::parts(message, lineNumber, sourceId);
    QJsonObject fields{{QStringLiteral("page"), id},
                       {QStringLiteral("level"), consoleLevel(level)},
                       {QStringLiteral("text"), parts.text}};
    // Source and line are left out when unknown, so a reader sees a missing member and not an
    // empty string or a zero.
    if (!parts.source.isEmpty())
        fields.insert(QStringLiteral("source"), parts.source);
    if (parts.line > 0)
        fields.insert(QStringLiteral("line"), parts.line);
    journal_->record(QStringLiteral("console"), fields);
}

// The id is offered and the view's target looked up at once; the load is recorded when both are
// done, the document then holding its id (when it has the bridge) and every way into it known.
void ApplicationWatcher::documentLoaded(WebView *view, const QString &id) {
    // Shared by the two callbacks below, which may come in either order. Each takes one from
    // waiting: the first brings it from 2 to 1 and returns, the second brings it to 0 and records
    // the load.
    struct Load {
        int waiting = 2;
        QString target;
    };
    const auto load = std::make_shared<Load>();
    const auto done = [this, view = QPointer<WebView>(view), id, load] {
        // The count goes down before the view is tested. A view destroyed in the meantime leaves
        // the load unrecorded, as its url can no longer be read.
        if (--load->waiting > 0 || !view)
            return;
        QJsonObject fields{{QStringLiteral("pageId"), id}, {QStringLiteral("url"), view->url().toString()}};
        if (!load->target.isEmpty())
            fields.insert(QStringLiteral("targetId"), load->target);
        journal_->record(QStringLiteral("pageLoaded"), fields);
        emit pagesChanged();
    };
    targets_.find(view, [load, done](const QString &target) {
        load->target = target;
        done();
    });
    giveId(view, id, done);
    // Told at once as well as from done, so that waits on the top page's url need not sit through
    // the target lookup.
    emit pagesChanged();
}

// At each document's load, and again when the pages are asked for while a document has not taken it.
void ApplicationWatcher::giveId(WebView *view, const QString &id, const std::function<void()> &offered) {
    // Gives false where the document has no window.lumo. The id goes between the quotes unescaped,
    // which suits the ids made in watchPage: a p and a number.
    view->evaluateScript(QStringLiteral("window.lumo ? (window.lumo.pageId = '%1', true) : false").arg(id),
                         [this, view = QPointer<WebView>(view), offered](const QVariant &taken) {
                             // The answer may arrive after the view is gone. Writing to the map
                             // then would bring back an entry that the destroyed signal has
                             // removed, so the answer is dropped and offered is not called.
                             if (!view || !holdsId_.contains(view))
                                 return;
                             // A refusal leaves the flag false, which lets pages offer the id
                             // again later.
                             if (taken.toBool())
                                 holdsId_[view] = true;
                             if (offered)
                                 offered();
                         });
}

QString ApplicationWatcher::pageIdOf(const LumoViewController *page) const {
    return pageIds_.value(page);
}

QJsonArray ApplicationWatcher::pages() {
    QJsonArray pages;
    if (!controller_)
        return pages;
    const QList<PageInfoPtr> &stack = controller_->pageStack();
    for (qsizetype i = 0; i < stack.size(); ++i) {
        const LumoViewController *page = stack.at(i)->vc.get();
        WebView *view = page ? page->webView() : nullptr;
        // A page whose web view does not exist yet counts as loading.
        const bool loading = !view || view->loadState() == WebView::LoadState::Loading;
        // Offered again only to a watched view that is not loading and whose document has not
        // confirmed the id. The list returned below does not wait for the outcome.
        if (view && holdsId_.contains(view) && !holdsId_.value(view) && view->item() && !loading)
            giveId(view, pageIdOf(page), {});
        // Before the web view exists, the url is the one the page was pushed with and the title is
        // empty. The targetId stays null until the lookup has found it.
        pages.append(QJsonObject{{QStringLiteral("index"), i},
                                 {QStringLiteral("url"), view ? view->url().toString() : stack.at(i)->url},
                                 {QStringLiteral("title"), view ? view->title() : QString()},
                                 {QStringLiteral("loading"), loading},
                                 {QStringLiteral("pageId"), pageIdOf(page)},
                                 {QStringLiteral("targetId"), view && !targets_.of(view).isEmpty()
                                                                  ? QJsonValue(targets_.of(view))
                                                                  : QJsonValue()}});
    }
    return pages;
}

QStringList ApplicationWatcher::shownScreens() const {
    QStringList names;
    for (const ShownScreens::Screen &screen : ShownScreens::instance().screens())
        names << screen.name;
    return names;
}
