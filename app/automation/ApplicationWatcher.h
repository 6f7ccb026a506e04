#pragma once

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include "app/automation/PageTargets.h"

#include <functional>
#include <optional>

class AppDelegate;
class EventJournal;
class LumoCoreViewController;
class LumoViewController;
class WebView;

// Records into the journal what the application does, as the parts that do it say so: pages pushed
// and popped, native screens shown and closed, console messages of every page, log entries, notices
// handed to the notification service and locations handed to other applications. Gives every page
// an id when its document loads, readable in the page as lumo.pageId, and records the load
// (pageLoaded) once the document holds it, with the DevTools target of its web view.
class ApplicationWatcher : public QObject {
    Q_OBJECT
public:
    ApplicationWatcher(AppDelegate *delegate, EventJournal *journal, std::optional<int> inspectorPort = {});
    ~ApplicationWatcher() override;

    // The page stack, bottom to top: index, url, title, loading, pageId, targetId (when known).
    // Offers a page its id again where its document has not taken it yet.
    QJsonArray pages();
    // The page controller was replaced (a new launch in the same process).
    void followPageController();
    // The names of the native screens shown now, top-most last.
    QStringList shownScreens() const;

signals:
    // A page came or went, or a page's document loaded.
    void pagesChanged();

private:
    void pageStackChanged();
    void watchPage(LumoViewController *page);
    void watchWebView(LumoViewController *page);
    void documentLoaded(WebView *view, const QString &id);
    void giveId(WebView *view, const QString &id, const std::function<void()> &offered);
    void recordConsole(const QString &id, int level, const QString &message, int lineNumber,
                       const QString &sourceId);
    QString pageIdOf(const LumoViewController *page) const;

    AppDelegate *delegate_;
    EventJournal *journal_;
    PageTargets targets_;
    QPointer<LumoCoreViewController> controller_;
    QList<QPointer<LumoViewController>> stack_;
    QHash<const LumoViewController *, QString> pageIds_;
    // Whether each page's document holds its id.
    QHash<const QObject *, bool> holdsId_;
    int nextPageId_ = 1;
    int logSink_ = 0;
};
