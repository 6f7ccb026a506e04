/*
 * Sits between the native HTTP client and a test. intercept() gives a request to the first route
 * that matches, which answers it, aborts it or parks it in held_ until answerHeld(), its time
 * limit or reset() takes it out. The handlers that addTo() registers change the same routes_,
 * held_ and shared network conditions, while the record methods turn the traffic's signals into
 * journal events. An exchange leaves held_ before it is answered, so it cannot be settled from
 * there twice.
 */
#include "app/automation/NetworkRoutes.h"

#include "app/automation/AutomationRouter.h"
#include "platform/http/HttpTraffic.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

namespace {

// A held request with no time limit of its own waits this long before it fails as a timeout.
constexpr int defaultHoldLimitMs = 60000;

// JSON keys are unique, so a repeated header is joined instead of lost: two "Accept" headers with
// "a" and "b" give "a, b". Names that differ in case stay apart.
QJsonObject headerObject(const QList<QPair<QByteArray, QByteArray>> &headers) {
    QJsonObject object;
    for (const auto &[name, value] : headers) {
        const QString key = QString::fromLatin1(name);
        const QString text = QString::fromUtf8(value);
        object.insert(key, object.contains(key) ? object.value(key).toString() + QStringLiteral(", ") + text
                                                : QJsonValue(text));
    }
    return object;
}

// The body as text when it is UTF-8, else as base64, cut at the limit.
void putBody(QJsonObject &event, const QByteArray &body) {
    const QByteArray kept = body.left(NetworkRoutes::eventBodyLimit);
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works when its result is converted to text, so hasError() means something only
    // after this line.
    const QString text = decoder(kept);
    if (decoder.hasError())
        event.insert(QStringLiteral("bodyBase64"), QString::fromLatin1(kept.toBase64()));
    else
        event.insert(QStringLiteral("body"), text);
    // The size is that of the whole body, so a reader can tell a cut one: 100000 bytes are
    // reported as 100000 while 65536 are kept.
    event.insert(QStringLiteral("bodySize"), body.size());
}

QJsonObject conditionsJson(const HttpConditions &conditions) {
    return {{QStringLiteral("offline"), conditions.offline},
            {QStringLiteral("latencyMs"), conditions.latencyMs},
            {QStringLiteral("downloadKbps"), conditions.downloadKbps},
            {QStringLiteral("uploadKbps"), conditions.uploadKbps}};
}

// Every network event names the request and what sent it.
QJsonObject requestFields(const HttpRequestRecord &request) {
    // For a held request this id is also the one that POST /request/ID takes.
    return {{QStringLiteral("id"), qint64(request.id)},
            {QStringLiteral("method"), QString::fromLatin1(request.method)},
            {QStringLiteral("url"), request.url.toString(QUrl::FullyEncoded)},
            {QStringLiteral("plugin"), request.origin.plugin},
            {QStringLiteral("action"), request.origin.action},
            {QStringLiteral("page"), request.origin.page}};
}

// "12" gives 12; empty text, a sign in front of a number or letters give nothing, which callers
// report as an unknown id.
std::optional<quint64> idOf(const QString &text) {
    bool ok = false;
    const quint64 id = text.toULongLong(&ok);
    return ok ? std::optional<quint64>(id) : std::nullopt;
}

} // namespace

// The conditions found at construction are kept as the ones reset() returns to, so this object
// must be made before a test changes them.
NetworkRoutes::NetworkRoutes(EventJournal *journal, QObject *parent)
    : QObject(parent), journal_(journal), launchConditions_(HttpTraffic::shared().conditions()) {
    HttpTraffic &traffic = HttpTraffic::shared();
    traffic.setInterceptor(
        [this](const std::shared_ptr<HttpExchange> &exchange) { return intercept(exchange); });
    connect(&traffic, &HttpTraffic::requested, this, &NetworkRoutes::recordRequest);
    connect(&traffic, &HttpTraffic::responded, this, &NetworkRoutes::recordResponse);
    connect(&traffic, &HttpTraffic::failed, this, &NetworkRoutes::recordFailure);
}

NetworkRoutes::~NetworkRoutes() {
    // The interceptor captures this object, so it is taken out before the members are destroyed,
    // and before reset() aborts what is held.
    HttpTraffic::shared().setInterceptor({});
    reset();
}

void NetworkRoutes::reset() {
    // lastRouteId_ is not set back, so an id from an earlier launch cannot name a new route.
    routes_.clear();
    // A request held over from the launch before fails as a lost connection; its page is gone.
    auto held = std::move(held_);
    // The entries were moved to a local map first, so anything an abort sets off cannot change the
    // map being walked. The limit timers are destroyed with that map.
    for (auto &[id, entry] : held)
        entry.exchange->abort(
            *HttpExchange::abortError(QStringLiteral("failed"), entry.exchange->request().url));
    HttpTraffic::shared().setConditions(launchConditions_);
    har_.clear();
}

// The handlers capture this object, so the router must not call them once it is gone. Where a path
// ends in ID, the handler reads that part through members.parameter().
void NetworkRoutes::addTo(AutomationRouter &router) {
    router.add(
        QStringLiteral("POST"), QStringLiteral("/route"),
        [this](const RequestMembers &members, const AutomationAnswer &answer) { addRoute(members, answer); });
    router.add(QStringLiteral("DELETE"), QStringLiteral("/route/ID"),
               [this](const RequestMembers &members, const AutomationAnswer &answer) {
                   removeRoute(members.parameter(), answer);
               });
    router.add(QStringLiteral("DELETE"), QStringLiteral("/routes"),
               [this](const RequestMembers &, const AutomationAnswer &answer) { removeRoutes(answer); });
    router.add(QStringLiteral("POST"), QStringLiteral("/request/ID"),
               [this](const RequestMembers &members, const AutomationAnswer &answer) {
                   answerHeld(members, answer);
               });
    router.add(QStringLiteral("GET"), QStringLiteral("/network"),
               [this](const RequestMembers &, const AutomationAnswer &answer) { showNetwork(answer); });
    router.add(QStringLiteral("POST"), QStringLiteral("/network"),
               [this](const RequestMembers &members, const AutomationAnswer &answer) {
                   setNetwork(members, answer);
               });
    router.add(QStringLiteral("GET"), QStringLiteral("/har"),
               [this](const RequestMembers &, const AutomationAnswer &answer) {
                   answer(AutomationReply::json(har_.document()));
               });
}

// Returns false, with the exchange untouched, when no route matches. Routes are tried in the order
// they were added, so an earlier broad one hides a later narrow one.
bool NetworkRoutes::intercept(const std::shared_ptr<HttpExchange> &exchange) {
    const HttpRequestRecord &request = exchange->request();
    const auto route =
        std::find_if(routes_.begin(), routes_.end(), [&request](const NetworkRoute &candidate) {
            return candidate.matches(request.method, request.url);
        });
    if (route == routes_.end())
        return false;
    // A copy, because the route may be erased just below while its answer, reason and id are still
    // needed.
    const NetworkRoute taken = *route;
    // A route with times 2 goes to 1 on its first match and is erased on its second; one without a
    // limit stays until removed.
    if (route->timesLeft && --*route->timesLeft == 0)
        routes_.erase(route);
    switch (taken.kind) {
    case NetworkRoute::Kind::Respond:
        respond(exchange, taken.answer);
        break;
    case NetworkRoute::Kind::Abort:
        exchange->abort(*HttpExchange::abortError(taken.abortReason, request.url));
        break;
    case NetworkRoute::Kind::Hold:
        hold(exchange, taken.id);
        break;
    }
    return true;
}

// A server slower than the request's time limit makes the request time out, as the network would.
void NetworkRoutes::respond(const std::shared_ptr<HttpExchange> &exchange, const NetworkAnswer &answer) {
    const int limit = exchange->request().timeoutMs;
    if (answer.delayMs == 0) {
        exchange->fulfil(answer.status, answer.headers, answer.body);
    } else if (limit > 0 && answer.delayMs >= limit) {
        // The abort comes at the request's limit and not at the answer's delay: with a limit of
        // 3000 and a delay of 5000 it fails after 3000 ms.
        QTimer::singleShot(limit, this, [exchange] {
            exchange->abort(*HttpExchange::abortError(QStringLiteral("timedOut"), exchange->request().url));
        });
    } else {
        // Exchange and answer are captured by value, since the route or held entry they came from
        // may be gone when the timer fires.
        QTimer::singleShot(answer.delayMs, this, [exchange, answer] {
            exchange->fulfil(answer.status, answer.headers, answer.body);
        });
    }
}

// Parks the exchange under its request id with a timer that the entry owns, so erasing the entry
// also cancels the time limit.
void NetworkRoutes::hold(const std::shared_ptr<HttpExchange> &exchange, int routeId) {
    const quint64 id = exchange->request().id;
    auto limit = std::make_unique<QTimer>();
    limit->setSingleShot(true);
    connect(limit.get(), &QTimer::timeout, this, [this, id] {
        const auto held = held_.find(id);
        if (held == held_.end())
            return;
        // The entry owns this pointer, so it is copied out before the erase. Erasing before the
        // abort means that nothing the abort sets off finds the request still held.
        const std::shared_ptr<HttpExchange> exchange = held->second.exchange;
        held_.erase(held);
        exchange->abort(*HttpExchange::abortError(QStringLiteral("timedOut"), exchange->request().url));
    });
    const int timeoutMs = exchange->request().timeoutMs;
    // A request limit of 5000 is used as it is; 0 or less means none, and the default of 60000
    // applies.
    limit->start(timeoutMs > 0 ? timeoutMs : defaultHoldLimitMs);
    // Stored before the event is recorded, so a test that reacts to the event finds the request.
    held_[id] = {exchange, std::move(limit)};
    QJsonObject event = requestFields(exchange->request());
    event.insert(QStringLiteral("route"), routeId);
    journal_->record(QStringLiteral("requestHeld"), event);
}

// The route joins the list only after it has been read in full, so a malformed one changes nothing
// and uses up no id.
void NetworkRoutes::addRoute(const RequestMembers &members, const AutomationAnswer &answer) {
    QString error;
    std::optional<NetworkRoute> route = NetworkRoute::read(members, &error);
    if (!route) {
        answer(AutomationReply::error(400, error));
        return;
    }
    route->id = ++lastRouteId_;
    routes_.push_back(*route);
    answer(AutomationReply::json(route->toJson()));
}

void NetworkRoutes::removeRoute(const QString &id, const AutomationAnswer &answer) {
    const std::optional<quint64> number = idOf(id);
    const auto route = std::find_if(routes_.begin(), routes_.end(), [number](const NetworkRoute &candidate) {
        // Without a valid number nothing matches, so a malformed id gets the same 404 as an
        // unknown one.
        return number && candidate.id == int(*number);
    });
    if (route == routes_.end()) {
        answer(AutomationReply::error(404, QStringLiteral("There is no route %1 (it was removed, used up, or "
                                                          "never made).")
                                               .arg(id)));
        return;
    }
    routes_.erase(route);
    answer(AutomationReply::json({{QStringLiteral("removed"), id}}));
}

void NetworkRoutes::removeRoutes(const AutomationAnswer &answer) {
    // Counted before the clear, for the reply. Requests already held stay held; only the rules go.
    const qsizetype count = qsizetype(routes_.size());
    routes_.clear();
    answer(AutomationReply::json({{QStringLiteral("removed"), count}}));
}

// Settles a held request with a response, an abort or, when neither is given, by letting it go on
// to the network. A response wins when both are given.
void NetworkRoutes::answerHeld(const RequestMembers &members, const AutomationAnswer &answer) {
    const QString &id = members.parameter();
    const std::optional<QJsonObject> response = members.object(QStringLiteral("response"));
    const std::optional<QString> abort = members.text(QStringLiteral("abort"));
    const std::optional<quint64> number = idOf(id);
    const auto held = number ? held_.find(*number) : held_.end();
    if (held == held_.end()) {
        answer(AutomationReply::error(
            404,
            QStringLiteral("No request %1 is held (it was answered, timed out, or never held).").arg(id)));
        return;
    }
    const std::shared_ptr<HttpExchange> exchange = held->second.exchange;
    std::optional<NetworkAnswer> fulfilment;
    std::optional<HttpError> failure;
    QString error;
    // Read while the request is still held: a bad response gives a 400, and the test can try again
    // until the time limit runs out.
    if (response && !(fulfilment = NetworkAnswer::read(RequestMembers(*response), &error))) {
        answer(AutomationReply::error(400, error));
        return;
    }
    if (abort)
        failure = HttpExchange::abortError(*abort, exchange->request().url);
    // This destroys the limit timer too, so the request cannot time out between here and its
    // answer.
    held_.erase(held);
    if (fulfilment)
        respond(exchange, *fulfilment);
    else if (failure)
        exchange->abort(*failure);
    else
        exchange->continueToNetwork();
    answer(AutomationReply::json({{QStringLiteral("id"), id},
                                  {QStringLiteral("answered"), fulfilment ? QStringLiteral("response")
                                                               : failure  ? QStringLiteral("abort")
                                                                          : QStringLiteral("continue")}}));
}

// Starts from the current conditions and replaces only the members given: sending latencyMs 200
// while offline leaves offline on.
void NetworkRoutes::setNetwork(const RequestMembers &members, const AutomationAnswer &answer) {
    HttpConditions conditions = HttpTraffic::shared().conditions();
    // Asking has() first keeps a missing member apart from an explicit false, which must switch
    // offline off.
    const std::optional<bool> offline = members.has(QStringLiteral("offline"))
                                            ? std::optional<bool>(members.flag(QStringLiteral("offline")))
                                            : std::nullopt;
    const std::optional<double> latency = members.number(QStringLiteral("latencyMs"));
    const std::optional<double> down = members.number(QStringLiteral("downloadKbps"));
    const std::optional<double> up = members.number(QStringLiteral("uploadKbps"));
    conditions.offline = offline.value_or(conditions.offline);
    conditions.latencyMs = int(latency.value_or(conditions.latencyMs));
    conditions.downloadKbps = int(down.value_or(conditions.downloadKbps));
    conditions.uploadKbps = int(up.value_or(conditions.uploadKbps));
    HttpTraffic::shared().setConditions(conditions);
    // The event and the reply carry the full merged conditions, not just the members that were
    // sent.
    journal_->record(QStringLiteral("network"), conditionsJson(conditions));
    answer(AutomationReply::json(conditionsJson(conditions)));
}

void NetworkRoutes::showNetwork(const AutomationAnswer &answer) const {
    answer(AutomationReply::json(conditionsJson(HttpTraffic::shared().conditions())));
}

void NetworkRoutes::recordRequest(const HttpRequestRecord &request) {
    QJsonObject event = requestFields(request);
    event.insert(QStringLiteral("headers"), headerObject(request.headers));
    putBody(event, request.body);
    journal_->record(QStringLiteral("request"), event);
}

void NetworkRoutes::recordResponse(const HttpRequestRecord &request, const HttpResponse &response,
                                   const QByteArray &body, qint64 elapsedMs) {
    QJsonObject event = requestFields(request);
    event.insert(QStringLiteral("status"), response.statusCode);
    event.insert(QStringLiteral("headers"), headerObject(response.headers));
    event.insert(QStringLiteral("timings"), QJsonObject{{QStringLiteral("totalMs"), elapsedMs}});
    putBody(event, body);
    journal_->record(QStringLiteral("response"), event);
}

// A failure has no status, headers or body to record; the error's code and domain take their place
// beside the time spent.
void NetworkRoutes::recordFailure(const HttpRequestRecord &request, const HttpError &error,
                                  qint64 elapsedMs) {
    QJsonObject event = requestFields(request);
    event.insert(QStringLiteral("error"), error.message);
    event.insert(QStringLiteral("code"), error.code);
    event.insert(QStringLiteral("domain"), error.domain);
    event.insert(QStringLiteral("timings"), QJsonObject{{QStringLiteral("totalMs"), elapsedMs}});
    journal_->record(QStringLiteral("requestFailed"), event);
}
