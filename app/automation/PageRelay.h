#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/HttpRequest.h"

#include <QString>

#include <optional>

class HttpConnection;

// The DevTools protocol of the pages behind the endpoint's token: discovery (/json/version,
// /json/list, /json) and WebSocket sessions, whichever engine runs the pages.
class PageRelay {
public:
    virtual ~PageRelay() = default;

    static bool isDiscovery(const QString &path);
    virtual void discover(const HttpRequest &request, const AutomationAnswer &answer) = 0;
    // Relays the connection when its path names a target; 404 when not.
    virtual void upgrade(HttpConnection *connection, const HttpRequest &request) = 0;

protected:
    // Why an upgrade cannot be relayed at all (no WebSocket key or version, a path that names no
    // DevTools target); nothing when it may.
    static std::optional<AutomationReply> upgradeRefusal(const HttpRequest &request);
    static bool isBrowserPath(const QString &path);
};
