#pragma once

#include "app/automation/AutomationReply.h"
#include "app/automation/RequestMembers.h"

#include <QHash>
#include <QSizeF>
#include <QUrlQuery>

#include <functional>

class HeldRequests;

// The endpoint's one router: finds the route in the schema, reads the body, checks it against the
// route's members, refuses a held route when too many are held, and hands the checked members to
// the route's handler. Every refusal is an AutomationReply::error.
class AutomationRouter {
public:
    using Handler = std::function<void(const RequestMembers &, const AutomationAnswer &)>;
    // Requests held at once; beyond it the newest held route is refused with 503.
    static constexpr qsizetype maxHeld = 16;

    explicit AutomationRouter(const HeldRequests *held = nullptr, std::function<QSizeF()> screenSize = {});

    // The route must be in the schema.
    void add(const QString &method, const QString &path, Handler handler);
    void run(const QString &method, const QString &path, const QUrlQuery &query, const QByteArray &body,
             const AutomationAnswer &answer) const;

private:
    QString routeList() const;

    const HeldRequests *held_;
    std::function<QSizeF()> screenSize_;
    QHash<QString, Handler> handlers_;
};
