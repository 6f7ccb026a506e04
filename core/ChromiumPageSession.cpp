/*
 * Keeps one browser page and the route that commands take to it. Making the page is a chain of
 * replies: create() gets the target, attach() its session, setUp() sends the settings, and the
 * last setting's reply releases the queue. Commands given earlier wait in that queue, so they
 * reach a page that has its settings. makeAnew() forgets the page, fails what is queued and runs
 * the chain again.
 */
#include "core/ChromiumPageSession.h"

#include "core/ChromiumPageSettings.h"
#include "core/ChromiumWindowHold.h"

#include <QPointer>

#include <utility>

ChromiumPageSession::ChromiumPageSession(DevToolsClient &client, QObject *parent)
    : QObject(parent), client_(client) {
    // Before the first page is made, so that every page's windows are held, and again before the
    // pages made anew when the browser is started again (the hold hears of it first).
    ChromiumWindowHold::startFor(client);
    create();
}

ChromiumPageSession::~ChromiumPageSession() {
    // A page still being made has no id yet; the reply in create() closes it when it finds this
    // object gone.
    if (!targetId_.isEmpty())
        client_.send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), targetId_}});
}

void ChromiumPageSession::command(const QString &method, const QJsonObject &params,
                                  DevToolsClient::Reply reply) {
    // The session id is there before the settings are answered, so it alone does not open the way.
    if (sessionId_.isEmpty() || settingsWaiting_ > 0) {
        queued_.push_back({method, params, std::move(reply)});
        return;
    }
    client_.send(method, params, sessionId_, std::move(reply));
}

void ChromiumPageSession::makeAnew() {
    targetId_.clear();
    sessionId_.clear();
    settingsWaiting_ = 0;
    // The member is emptied before the walk, so a command given from within a reply joins the new
    // page's queue.
    for (Queued &queued : std::exchange(queued_, {}))
        if (queued.reply)
            queued.reply({}, QStringLiteral("the browser was started again"));
    create();
}

// Each page a window of its own: a tab behind another (the spare page's) is hidden, and its
// animation frames never come.
void ChromiumPageSession::create() {
    QPointer<ChromiumPageSession> self(this);
    // Once this object is gone its client_ cannot be reached through self, so the reply carries
    // the client to close the orphaned page.
    DevToolsClient *sharedClient = &client_;
    client_.send(
        QStringLiteral("Target.createTarget"),
        {{QStringLiteral("url"), QStringLiteral("about:blank")}, {QStringLiteral("newWindow"), true}}, {},
        [self, sharedClient](const QJsonObject &result, const QString &error) {
            const QString targetId = result.value(QStringLiteral("targetId")).toString();
            if (!self) {
                if (!targetId.isEmpty())
                    sharedClient->send(QStringLiteral("Target.closeTarget"),
                                       {{QStringLiteral("targetId"), targetId}});
                return;
            }
            if (!error.isEmpty() || targetId.isEmpty()) {
                emit self->failed(QStringLiteral("No page could be made in Chromium: %1").arg(error));
                return;
            }
            self->attach(targetId);
        });
}

void ChromiumPageSession::attach(const QString &targetId) {
    // Kept before the attachment is answered, so the destructor can close the page even if
    // attaching fails.
    targetId_ = targetId;
    QPointer<ChromiumPageSession> self(this);
    client_.send(QStringLiteral("Target.attachToTarget"),
                 {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}}, {},
                 [self](const QJsonObject &result, const QString &error) {
                     if (!self)
                         return;
                     self->sessionId_ = result.value(QStringLiteral("sessionId")).toString();
                     if (!error.isEmpty() || self->sessionId_.isEmpty()) {
                         emit self->failed(QStringLiteral("The page could not be attached: %1").arg(error));
                         return;
                     }
                     self->setUp();
                 });
}

void ChromiumPageSession::setUp() {
    const std::vector<ChromiumPageSettings::Setting> settings = ChromiumPageSettings::all();
    // Counted in full before the first is sent, so no early reply can bring it to zero with
    // settings still unsent.
    settingsWaiting_ = int(settings.size());
    QPointer<ChromiumPageSession> self(this);
    for (const ChromiumPageSettings::Setting &setting : settings)
        client_.send(setting.method, setting.params, sessionId_,
                     [self](const QJsonObject &, const QString &) {
                         // A refused setting counts as answered too, so the queue does not wait on
                         // it.
                         if (self && --self->settingsWaiting_ == 0)
                             self->sendQueued();
                     });
}

void ChromiumPageSession::sendQueued() {
    for (Queued &queued : std::exchange(queued_, {}))
        client_.send(queued.method, queued.params, sessionId_, std::move(queued.reply));
}
