#pragma once

#include "app/automation/ApplicationWatcher.h"
#include "app/automation/AutomationReply.h"
#include "app/automation/EventJournal.h"
#include "app/automation/InputSynthesizer.h"
#include "app/automation/NetworkRoutes.h"
#include "app/automation/RequestMembers.h"
#include "app/automation/ScreenReader.h"
#include "app/recorder/LocatorFinder.h"
#include "platform/device/LocationServices.h"

#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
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
    static constexpr int defaultSwipeMs = 300;
    static constexpr int maxSwipeMs = 10000;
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
    // A condition checked whenever something it may depend on changes, until it holds or its time
    // runs out.
    struct Pending {
        std::function<bool()> holds;
        std::function<void(bool timedOut)> finish;
        std::unique_ptr<QTimer> deadline;
    };
    // What an action names: an element by id, or by name with an optional role.
    struct Target {
        std::optional<QString> id;
        std::optional<QString> name;
        std::optional<QString> role;
        QString wantedRole;
    };

    static const QList<Route> &table();

    void status(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer);
    void screen(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer);
    void tap(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
    void select(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
    void swipe(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);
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
    void locatorAt(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer);

    // The element that the members name (id, name, role and name); the error reply when the members
    // are wrong.
    std::optional<Target> targetOf(RequestMembers &members, const QString &wantedRole,
                                   AutomationReply *error);
    // The element when it is on the screen, enabled and still; otherwise what keeps it from being so.
    std::optional<ScreenElement> readyElement(const Target &target, AutomationReply *problem);
    // Acts on the element once it is ready, or answers why it was not within the time.
    void whenReady(const Target &target, int timeoutMs, const AutomationAnswer &answer,
                   std::function<void(const ScreenElement &)> act);
    // Whether the item, or anything that holds it, slides or glides; hears when it stops.
    bool isMoving(QQuickItem *item);
    // No screen or page comes, goes or slides.
    bool isAtRest() const;
    QString visibleNames(const QList<ScreenElement> &elements) const;
    QPointF scenePoint(const QPointF &screenPoint) const;
    // A point of the screen given as {x, y}; nothing when it is malformed or off the screen.
    std::optional<QPointF> screenPoint(const QJsonValue &value) const;
    void turnWheel(QPointer<QQuickItem> wheel, int row, int attemptsLeft, const AutomationAnswer &answer);
    static bool mayHold(const QString &path);
    void hold(std::function<bool()> holds, std::function<void(bool timedOut)> finish, int timeoutMs);
    void finishPending(Pending *pending);
    void restoreLaunchSettings();

private slots:
    void checkPending();

private:
    AppDelegate *delegate_;
    std::optional<int> devtoolsPort_;
    EventJournal journal_;
    ApplicationWatcher watcher_;
    ScreenReader reader_;
    InputSynthesizer input_;
    NetworkRoutes network_;
    LocatorFinder locators_;
    std::list<Pending> pending_;
    std::unique_ptr<QTemporaryDir> freshHome_;
    // What the launch gave, for a reset to return to.
    LocationServices::SourceFactory launchLocation_;
    QList<QImage> launchPictures_;
    bool launchLandscape_ = false;
};
