#pragma once

#include "app/automation/ApplicationWatcher.h"
#include "app/automation/AutomationReply.h"
#include "app/automation/EventJournal.h"
#include "app/automation/InputSynthesizer.h"
#include "app/automation/RequestMembers.h"
#include "app/automation/ScreenReader.h"

#include <QObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <list>
#include <memory>
#include <optional>

class AppDelegate;

// The routes of the automation endpoint, each on the main thread: what the screen shows, input as a
// person gives it, waits, events, sensors and a new launch in the same process.
class AutomationRoutes : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 5000;
    static constexpr int maxTimeoutMs = 60000;
    // Long polls and waits held at once; beyond it the newest is refused with 503.
    static constexpr qsizetype maxPending = 16;

    AutomationRoutes(AppDelegate *delegate, std::optional<int> devtoolsPort);
    ~AutomationRoutes() override;

    void run(const QString &method, const QString &path, const QUrlQuery &query, const QByteArray &body,
             AutomationAnswer answer);
    EventJournal &journal() { return journal_; }

private:
    using Handler = void (AutomationRoutes::*)(RequestMembers &, const QUrlQuery &, const AutomationAnswer &);
    struct Route {
        QString method;
        QString path;
        QStringList members;
        Handler handler;
    };
    // A condition checked on every event and every short while until it holds or time runs out.
    struct Pending {
        std::function<bool()> holds;
        std::function<void(bool timedOut)> finish;
        qint64 deadline;
    };

    static const QList<Route> &table();

    void status(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer);
    void screen(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer);
    void tap(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
    void select(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
    void type(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
    void back(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer);
    void wait(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
    void screenshot(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer);
    void events(RequestMembers &, const QUrlQuery &query, const AutomationAnswer &answer);
    void location(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
    void camera(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
    void orientation(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
    void broadcast(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
    void reset(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);

    // The element that the members name (id, name, role and name, or none); the error reply when
    // the members are wrong or nothing matches.
    std::optional<ScreenElement> find(RequestMembers &members, const QString &wantedRole,
                                      AutomationReply *error);
    QString visibleNames(const QList<ScreenElement> &elements) const;
    QPointF scenePoint(const QPointF &screenPoint) const;
    void turnWheel(QPointer<QQuickItem> wheel, int row, int attemptsLeft, const AutomationAnswer &answer);
    static bool mayHold(const QString &path);
    void hold(std::function<bool()> holds, std::function<void(bool timedOut)> finish, int timeoutMs);
    void checkPending();
    void closeScreensAndPages();

    AppDelegate *delegate_;
    std::optional<int> devtoolsPort_;
    EventJournal journal_;
    ApplicationWatcher watcher_;
    ScreenReader reader_;
    InputSynthesizer input_;
    std::list<Pending> pending_;
    QTimer pendingTimer_;
    std::unique_ptr<QTemporaryDir> freshHome_;
};
