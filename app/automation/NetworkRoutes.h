#pragma once

#include "app/HarRecorder.h"
#include "app/automation/AutomationReply.h"
#include "app/automation/EventJournal.h"
#include "app/automation/NetworkRoute.h"
#include "app/automation/RequestMembers.h"
#include "platform/http/HttpConditions.h"
#include "platform/http/HttpExchange.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <list>
#include <map>
#include <memory>

// The endpoint's routes over native HTTP: routes that answer, fail or hold requests of the native
// client, held requests answered by the test, the network conditions, and the traffic as events
// and as a HAR document. Each launch (reset) starts with no route, nothing held and the
// conditions of the process's start.
class AutomationRouter;

class NetworkRoutes : public QObject {
    Q_OBJECT
public:
    explicit NetworkRoutes(EventJournal *journal, QObject *parent = nullptr);
    ~NetworkRoutes() override;

    // Puts the network routes on the endpoint's router.
    void addTo(AutomationRouter &router);
    void reset();

    static constexpr qsizetype eventBodyLimit = 64 * 1024;

private:
    struct Held {
        std::shared_ptr<HttpExchange> exchange;
        std::unique_ptr<QTimer> limit;
    };

    bool intercept(const std::shared_ptr<HttpExchange> &exchange);
    void respond(const std::shared_ptr<HttpExchange> &exchange, const NetworkAnswer &answer);
    void hold(const std::shared_ptr<HttpExchange> &exchange, int routeId);

    void addRoute(const RequestMembers &members, const AutomationAnswer &answer);
    void removeRoute(const QString &id, const AutomationAnswer &answer);
    void removeRoutes(const AutomationAnswer &answer);
    void answerHeld(const RequestMembers &members, const AutomationAnswer &answer);
    void setNetwork(const RequestMembers &members, const AutomationAnswer &answer);
    void showNetwork(const AutomationAnswer &answer) const;

    void recordRequest(const HttpRequestRecord &request);
    void recordResponse(const HttpRequestRecord &request, const HttpResponse &response,
                        const QByteArray &body, qint64 elapsedMs);
    void recordFailure(const HttpRequestRecord &request, const HttpError &error, qint64 elapsedMs);

    EventJournal *journal_;
    HarRecorder har_;
    HttpConditions launchConditions_;
    std::list<NetworkRoute> routes_;
    int lastRouteId_ = 0;
    std::map<quint64, Held> held_;
};
