#pragma once

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

class AppDelegate;
class EventJournal;
class LumoCoreViewController;
class LumoViewController;

// Records into the journal what the application does: pages pushed and popped, native screens
// shown and closed, console messages of every page, log lines, notices handed to the notification
// service and locations handed to other applications. Gives every page an id, readable in the page
// as lumo.pageId.
class ApplicationWatcher : public QObject {
    Q_OBJECT
public:
    // How often the screens are looked at: cheap, and soon enough for a test to wait on.
    static constexpr int screenCheckMs = 30;

    ApplicationWatcher(AppDelegate *delegate, EventJournal *journal);
    ~ApplicationWatcher() override;

    // The page stack, bottom to top: index, url, title, pageId.
    QJsonArray pages() const;
    // The page controller was replaced (a new launch in the same process).
    void followPageController();
    // The names of the native screens shown now, top-most last.
    QStringList shownScreens() const;

private:
    void pageStackChanged();
    void watchPage(LumoViewController *page);
    void watchWebView(LumoViewController *page);
    void givePageIds();
    QString pageIdOf(const LumoViewController *page) const;
    void checkScreens();
    void logLine(const QString &line);

    AppDelegate *delegate_;
    EventJournal *journal_;
    QPointer<LumoCoreViewController> controller_;
    QList<QPointer<LumoViewController>> stack_;
    QHash<const LumoViewController *, QString> pageIds_;
    // Each page's web view: which document it shows (counted by loads) and whether it holds the id.
    struct ViewState {
        int document = 0;
        bool holdsId = false;
    };
    QHash<const QObject *, ViewState> watchedViews_;
    int nextPageId_ = 1;
    QList<QPair<QPointer<QQuickItem>, QString>> screens_;
    QTimer screenTimer_;
};
