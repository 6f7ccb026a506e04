#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class DevToolsClient;

// The relay's clients' sessions on the browser's pipe: which client holds each (its root session, and
// what it attached from there), and the commands clients send onto the pipe. A client is any QObject
// that lives as long as its connection (the relay's DevToolsPipeSession). A page's device emulation
// is per session in the browser: what a client does that undoes it (a capture beyond the viewport, a
// clear, leaving with an emulation of its own) has the page set it again.
class DevToolsPipeSessions {
public:
    using Answered = std::function<void(const QJsonObject &answer)>;

    explicit DevToolsPipeSessions(DevToolsClient &client);

    // A command of the client's onto the pipe; a session attached by it is the client's.
    void send(QObject *from, const QJsonObject &command, Answered answered);
    bool holds(const QObject *client, const QString &sessionId) const;
    // The client has gone: its sessions on the pipe are detached.
    void leave(const QObject *client, const QString &rootSession);

    // The client that holds the session; none for the pipe's own sessions.
    QObject *holder(const QString &sessionId) const;
    // A session the browser attached under one of the client's own (targetId: its target, if any).
    void hold(const QString &sessionId, QObject *client, const QString &targetId);
    void forget(const QString &sessionId);

private:
    DevToolsClient &client_;
    QHash<QString, QPointer<QObject>> holders_;
    // The target of each client's session that has one (a page's, a worker's).
    QHash<QString, QString> targetOf_;
};
