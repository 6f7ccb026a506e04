#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class DevToolsPipeSession;

// What a client's session asks of the pipe relay it runs on: its commands sent onto the pipe, which
// sessions are its own, and its leaving.
class DevToolsPipeSessionHost {
public:
    using Answered = std::function<void(const QJsonObject &answer)>;

    virtual ~DevToolsPipeSessionHost() = default;
    // A command of the session's onto the pipe; a session attached by it is the session's.
    virtual void send(DevToolsPipeSession *from, const QJsonObject &command, Answered answered) = 0;
    virtual bool holds(const DevToolsPipeSession *session, const QString &sessionId) const = 0;
    // The session's client has gone: its sessions on the pipe are detached.
    virtual void leave(DevToolsPipeSession *session, const QString &rootSession) = 0;
};
