/*
 * Sends control requests to the automation router and then real HTTP requests through a native
 * client, and compares what the client, the local server and the event journal saw. Routes added
 * through the router catch client requests in the shared traffic hook and answer, abort or hold
 * them; what they let pass reaches the local server. Held requests are found through the journal,
 * whose event gives the id needed to answer them. Journal, routes and router are rebuilt for each
 * test in that order, while the server and the traffic hook live on and have to be reset or
 * compared by difference.
 */
#include "app/HarRecorder.h"
#include "app/automation/AutomationRouter.h"
#include "app/automation/EventJournal.h"
#include "app/automation/NetworkRoutes.h"
#include "platform/device/DeviceProfile.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpTraffic.h"
#include "tests/support/net/RawHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <optional>

namespace {

// After a finished request either the response or the error is set. Both empty means that no
// callback came in time, which tests see as a failed check. The body belongs to the response and
// stays empty on errors.
struct Outcome {
    std::optional<HttpResponse> response;
    QByteArray body;
    std::optional<HttpError> error;
};

// A status of 0 means that the router gave no answer. The object is empty when the answer's body
// is not a JSON object.
struct Reply {
    int status = 0;
    QJsonObject object;
};

} // namespace

// The endpoint's network routes driven as a test script drives them, with a native client sending
// through the traffic hook and a local server standing for the network.
class NetworkRoutesTest : public QObject {
    Q_OBJECT

    RawHttpServer server;
    // The routes hold a plain pointer to the journal, so the journal has to be made before them
    // and destroyed after them.
    std::unique_ptr<EventJournal> journal;
    std::unique_ptr<NetworkRoutes> routes;
    std::unique_ptr<AutomationRouter> router;

    // Works for requests that the router answers before run returns, because the callback writes
    // to locals of this function. The network routes tested here do so, even for a held request:
    // holding concerns the client's request, not the control call.
    Reply call(const QString &method, const QString &path, const QByteArray &body = {}) {
        Reply reply;
        bool answered = false;
        router->run(method, path, QUrlQuery(), body, [&](const AutomationReply &answer) {
            // Inside a lambda QVERIFY2 leaves only the lambda. A second answer therefore marks the
            // test as failed and does not overwrite the first reply.
            QVERIFY2(!answered, "answered twice");
            answered = true;
            reply = {answer.status, QJsonDocument::fromJson(answer.body).object()};
        });
        return reply;
    }

    // Starts the request and returns at once. The callbacks write through the given pointers, so
    // outcome and calls have to live until the request has ended. Each callback raises the
    // counter, which lets a test tell one answer from two; the outcome alone would only show the
    // last.
    void send(HttpClient &client, const QString &method, const QString &location, Outcome *outcome,
              int *calls = nullptr) {
        client.send(
            method, location, QVariant(),
            [outcome, calls](const HttpResponse &response, const QByteArray &body) {
                *outcome = {response, body, std::nullopt};
                if (calls)
                    ++*calls;
            },
            [outcome, calls](const HttpError &error) {
                *outcome = {std::nullopt, {}, error};
                if (calls)
                    ++*calls;
            });
    }

    // Sends one request and runs the event loop until it ends. The client carries an origin and a
    // standing header, which eventsCarryTheRequestAsSent finds again in the journal.
    Outcome fetch(const QString &method, const QString &location, int timeoutSeconds = 10) {
        HttpClient client;
        client.setTimeout(timeoutSeconds);
        client.setOrigin(
            {QStringLiteral("HttpRequest"), QStringLiteral("ajax"), QStringLiteral("page.html")});
        client.setStandingHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer t-1"));
        Outcome outcome;
        int calls = 0;
        send(client, method, location, &outcome, &calls);
        // Waits five seconds longer than the client does, for instance 15 for the default of 10,
        // so a timeout arrives as the client's own error and not as an empty outcome.
        if (!QTest::qWaitFor([&] { return calls > 0; }, (timeoutSeconds + 5) * 1000))
            return {};
        return outcome;
    }

    // Reads the journal from its beginning and keeps its order, so first() is the earliest event
    // of that type in the current test. The result is a copy and does not grow while a test walks
    // through it.
    QList<QJsonObject> eventsOf(const QString &type) const {
        QList<QJsonObject> found;
        for (const QJsonValue &event : journal->after(0))
            if (event.toObject().value(QStringLiteral("type")).toString() == type)
                found << event.toObject();
        return found;
    }

private slots:
    void initTestCase() {
        // One server serves the whole run and its list of requests keeps growing, so tests compare
        // the count before and after instead of expecting a total.
        QVERIFY(server.listen());
        DeviceProfile::setCurrent(DeviceProfile::phone());
    }
    // The server's answer and the shared traffic conditions outlive a single test. Both are set
    // back here, or an offline state left by one test would break the next.
    void init() {
        server.respondAlways(RawHttpServer::response(200, "from server", {{"Content-Type", "text/plain"}}));
        HttpTraffic::shared().setConditions({});
        journal = std::make_unique<EventJournal>();
        routes = std::make_unique<NetworkRoutes>(journal.get());
        router = std::make_unique<AutomationRouter>();
        routes->addTo(*router);
    }
    // Takes things down in the reverse order of init, so the router, which calls into the routes,
    // goes before them, and they go before the journal they point to.
    void cleanup() {
        router.reset();
        routes.reset();
        journal.reset();
    }

    // What the client's caller gets: exactly the outcome of a server or network giving that answer.
    void routedOutcomes_data() {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // A status of 0 says that the client is expected to report an error; the two error columns
        // then count instead of the body.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QString>("errorMessage");
        // How many requests may reach the local server. 0 proves that the route answered without
        // touching the network.
        QTest::addColumn<int>("serverHits");

        // The pattern ends in /users while the request carries ?page=1, so a glob written without
        // a query also matches an address that has one.
        QTest::newRow("200 with JSON")
            << QByteArray(
                   "{\"url\": \"**/users\", \"response\": {\"status\": 200, \"headers\": {\"Content-Type\": "
                   "\"application/json\"}, \"body\": \"[{\\\"name\\\":\\\"Ada\\\"}]\"}}")
            << "GET"
            << "/users?page=1" << 200 << QByteArray("[{\"name\":\"Ada\"}]") << 0 << "" << 0;
        // A 500 from a route reaches the caller as an error with the code BadServerResponse, not
        // as a response with status 500.
        QTest::newRow("500 refused by the rule")
            << QByteArray("{\"url\": \"**/users\", \"response\": {\"status\": 500, \"body\": \"down\"}}")
            << "GET"
            << "/users" << 0 << QByteArray() << int(HttpError::BadServerResponse)
            << "Request failed: internal server error (500)" << 0;
        QTest::newRow("offline") << QByteArray("{\"url\": \"**\", \"abort\": \"offline\"}") << "GET"
                                 << "/users" << 0 << QByteArray() << int(HttpError::NotConnectedToInternet)
                                 << "The Internet connection appears to be offline." << 0;
        // The route names no method and catches a POST, so leaving the method out means that it
        // applies to other methods than GET as well.
        QTest::newRow("timed out") << QByteArray("{\"url\": \"**\", \"abort\": \"timedOut\"}") << "POST"
                                   << "/users" << 0 << QByteArray() << int(HttpError::TimedOut)
                                   << "The request timed out." << 0;
        QTest::newRow("refused") << QByteArray("{\"url\": \"**\", \"abort\": \"refused\"}") << "GET"
                                 << "/" << 0 << QByteArray() << int(HttpError::CannotConnectToHost)
                                 << "Connection refused" << 0;
        // The route is for POST, written in lower case, so the GET passes it by and the server is
        // asked once.
        QTest::newRow("other method goes to the network")
            << QByteArray("{\"url\": \"**\", \"method\": \"post\", \"abort\": \"failed\"}") << "GET"
            << "/x" << 200 << QByteArray("from server") << 0 << "" << 1;
        // A url between slashes is a regular expression, and it is matched against the address
        // with its query. After C++ and JSON have each removed a level of backslashes, the
        // expression is /users\?page=2$. The response names no status and arrives as 200.
        QTest::newRow("regular expression with query")
            << QByteArray("{\"url\": \"/users\\\\?page=2$/\", \"response\": {\"body\": \"two\"}}") << "GET"
            << "/users?page=2" << 200 << QByteArray("two") << 0 << "" << 0;
        QTest::newRow("glob with * stops at /")
            << QByteArray("{\"url\": \"http:\\/\\/127.0.0.1:*\\/a\\/*\", \"response\": {\"body\": \"a\"}}")
            << "GET"
            << "/a/b/c" << 200 << QByteArray("from server") << 0 << "" << 1;
        // The Location is relative and is resolved against the server's address. Only /old has a
        // route, so the follow-up request for /users reaches the server. That is the single hit;
        // the first request never gets there.
        QTest::newRow("redirect followed to a route")
            << QByteArray("{\"url\": \"**/old\", \"response\": {\"status\": 302, \"headers\": {\"Location\": "
                          "\"/users\"}}}")
            << "POST"
            << "/old" << 200 << QByteArray("from server") << 0 << "" << 1;
    }
    void routedOutcomes() {
        QFETCH(QByteArray, route);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, errorCode);
        QFETCH(QString, errorMessage);
        QFETCH(int, serverHits);
        // The route has to be accepted first; otherwise a refused rule would look like a request
        // that no route matched.
        QCOMPARE(call("POST", "/route", route).status, 200);
        const qsizetype before = server.requests().size();
        const Outcome outcome = fetch(method, server.url(path));
        if (status) {
            // On failure the message shows the error that came instead of the response, or says
            // that nothing came at all.
            QVERIFY2(outcome.response,
                     qPrintable(outcome.error ? outcome.error->fullDescription() : "no outcome"));
            QCOMPARE(outcome.response->statusCode, status);
            QCOMPARE(outcome.body, body);
        } else {
            QVERIFY(outcome.error);
            QCOMPARE(outcome.error->code, errorCode);
            QCOMPARE(outcome.error->message, errorMessage);
        }
        // A difference, because the server also remembers the requests of earlier rows.
        QCOMPARE(server.requests().size() - before, serverHits);
    }

    // The second route accepts GET alone. If the client repeated the POST after the 303, that
    // route would not match and the body would be "from server" instead of "moved".
    void redirectBecomesGet() {
        call("POST", "/route",
             "{\"url\": \"**/old\", \"response\": {\"status\": 303, \"headers\": {\"Location\": \"/new\"}}}");
        call("POST", "/route",
             "{\"url\": \"**/new\", \"method\": \"GET\", \"response\": {\"body\": \"moved\"}}");
        const Outcome outcome = fetch("POST", server.url("/old"));
        QVERIFY(outcome.response);
        QCOMPARE(outcome.body, QByteArray("moved"));
        // The response reports the address it was finally read from, not the one first asked for.
        QCOMPARE(outcome.response->url, QUrl(server.url("/new")));
    }

    void timesUsesTheRouteUp() {
        const Reply added =
            call("POST", "/route", "{\"url\": \"**\", \"times\": 1, \"response\": {\"body\": \"once\"}}");
        QCOMPARE(fetch("GET", server.url("/")).body, QByteArray("once"));
        QCOMPARE(fetch("GET", server.url("/")).body, QByteArray("from server"));
        // A used-up route is gone, not merely passed over: deleting it by the id it was given
        // finds nothing.
        QCOMPARE(call("DELETE", QStringLiteral("/route/%1").arg(added.object.value("id").toInt())).status,
                 404);
    }

    // Each row breaks one rule and names a fragment of the expected error text, so a refusal for a
    // different reason does not pass.
    void badInputChangesNothing_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");

        QTest::newRow("unknown member")
            << "POST"
            << "/route" << QByteArray("{\"url\": \"**\", \"abort\": \"failed\", \"x\": 1}") << 400
            << "Unknown member 'x'";
        QTest::newRow("unknown response member")
            << "POST"
            << "/route" << QByteArray("{\"url\": \"**\", \"response\": {\"code\": 1}}") << 400
            << "Unknown member 'code'";
        // Between the slashes stands ([, an unclosed group and character class, so the expression
        // is refused when the route is added and not at the first request.
        QTest::newRow("malformed expression")
            << "POST"
            << "/route" << QByteArray("{\"url\": \"/([/\", \"abort\": \"failed\"}") << 400
            << "no regular expression";
        QTest::newRow("no url") << "POST"
                                << "/route" << QByteArray("{\"abort\": \"failed\"}") << 400 << "url must be";
        // abort and hold are both ways to answer a request, and a route may have just one.
        QTest::newRow("two answers") << "POST"
                                     << "/route"
                                     << QByteArray("{\"url\": \"**\", \"abort\": \"failed\", \"hold\": true}")
                                     << 400 << "exactly one";
        QTest::newRow("unknown abort") << "POST"
                                       << "/route" << QByteArray("{\"url\": \"**\", \"abort\": \"lost\"}")
                                       << 400 << "abort must be one of";
        // The file is missed when the route is added, so the script learns of it at once and not
        // when a request needs the body.
        QTest::newRow("missing body file")
            << "POST"
            << "/route"
            << QByteArray("{\"url\": \"**\", \"response\": {\"file\": \"/nonexistent/body.json\"}}") << 400
            << "cannot be read";
        QTest::newRow("bad status") << "POST"
                                    << "/route"
                                    << QByteArray("{\"url\": \"**\", \"response\": {\"status\": 42}}") << 400
                                    << "status must be";
        // After JSON decoding the value holds a real line break. Sent as it is, "C: d" would
        // become a second header.
        QTest::newRow("header line break")
            << "POST"
            << "/route"
            << QByteArray("{\"url\": \"**\", \"response\": {\"headers\": {\"A\": \"b\\r\\nC: d\"}}}") << 400
            << "one line";
        // The smallest accepted count is 1; a route that may be used zero times could never
        // answer.
        QTest::newRow("times 0") << "POST"
                                 << "/route"
                                 << QByteArray("{\"url\": \"**\", \"times\": 0, \"abort\": \"failed\"}")
                                 << 400 << "times must be";
        QTest::newRow("not JSON") << "POST"
                                  << "/route" << QByteArray("{url") << 400 << "JSON object";
        QTest::newRow("gone route") << "DELETE"
                                    << "/route/99" << QByteArray() << 404 << "no route 99";
        // An id that is not a number gets the same 404 as an unknown one and is repeated in the
        // message.
        QTest::newRow("not a route id") << "DELETE"
                                        << "/route/abc" << QByteArray() << 404 << "no route abc";
        QTest::newRow("gone request")
            << "POST"
            << "/request/12345" << QByteArray("{\"continue\": true}") << 404 << "No request 12345";
        // No request is held here, so id 1 is unknown as well. The 400 shows that the body is
        // checked before the id is looked up.
        QTest::newRow("request without answer") << "POST"
                                                << "/request/1" << QByteArray("{}") << 400 << "exactly one";
        QTest::newRow("negative latency")
            << "POST"
            << "/network" << QByteArray("{\"latencyMs\": -1}") << 400 << "latencyMs";
        QTest::newRow("unknown condition")
            << "POST"
            << "/network" << QByteArray("{\"wifi\": false}") << 400 << "Unknown member 'wifi'";
        // The path exists but not for GET, hence 405; the message names the method that works.
        QTest::newRow("wrong method") << "GET"
                                      << "/route" << QByteArray() << 405 << "POST /route";
    }
    void badInputChangesNothing() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, says);
        // A good route is in place first, so that the checks below can tell whether the refused
        // call disturbed it.
        call("POST", "/route", "{\"url\": \"**/kept\", \"response\": {\"body\": \"kept\"}}");
        const Reply reply = call(method, path, body);
        QCOMPARE(reply.status, status);
        QVERIFY2(reply.object.value("error").toString().contains(says),
                 qPrintable(reply.object.value("error").toString()));
        QCOMPARE(fetch("GET", server.url("/kept")).body, QByteArray("kept"));
        // Many of the refused rules use the pattern **. Had one been added in spite of the error,
        // it would catch this request and the server's text would not arrive.
        QCOMPARE(fetch("GET", server.url("/other")).body, QByteArray("from server"));
        QCOMPARE(call("GET", "/network").object.value("latencyMs").toInt(), 0);
    }

    void conditionsByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("latencyMs");
        QTest::addColumn<int>("downloadKbps");
        QTest::addColumn<int>("uploadKbps");
        QTest::newRow("offline") << "offline" << true << true << 0 << 0 << 0;
        // The short name stands for 400 in the latency and in both rates.
        QTest::newRow("slow") << "slow" << true << false << 400 << 400 << 400;
        // The numbers are the offline flag, the latency, the download rate and the upload rate, in
        // this order. The differing last value would reveal swapped rates.
        QTest::newRow("all four") << "0_400_400_100" << true << false << 400 << 400 << 100;
        QTest::newRow("offline by number") << "1_0_0_0" << true << true << 0 << 0 << 0;
        // With three numbers the offline flag is left out and taken as 0, so 250 is the latency
        // and not a flag.
        QTest::newRow("online, three numbers") << "250_1000_500" << true << false << 250 << 1000 << 500;
        QTest::newRow("unknown name") << "3g" << false << false << 0 << 0 << 0;
        // One bad number makes the whole name invalid; the good ones are not used in part.
        QTest::newRow("negative rate") << "0_1_-1_2" << false << false << 0 << 0 << 0;
        QTest::newRow("offline flag 2") << "2_0_0_0" << false << false << 0 << 0 << 0;
        QTest::newRow("two numbers") << "0_1" << false << false << 0 << 0 << 0;
    }
    void conditionsByName() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        const std::optional<HttpConditions> conditions = HttpConditions::named(name);
        QCOMPARE(conditions.has_value(), valid);
        // Invalid rows have nothing more to compare; their remaining columns are only fillers.
        if (!valid)
            return;
        QFETCH(bool, offline);
        QFETCH(int, latencyMs);
        QFETCH(int, downloadKbps);
        QFETCH(int, uploadKbps);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(*conditions, (HttpConditions{offline, latencyMs, downloadKbps, uploadKbps}));
    }

    void heldRequestAnsweredOnce() {
        call("POST", "/route", "{\"url\": \"**\", \"hold\": true}");
        HttpClient client;
        Outcome outcome;
        int calls = 0;
        send(client, "GET", server.url("/slow"), &outcome, &calls);
        // The event appears once the route has caught the request. Its id is the only handle by
        // which the request can be answered.
        QTRY_COMPARE(eventsOf("requestHeld").size(), 1);
        const QString id = QString::number(eventsOf("requestHeld").first().value("id").toInteger());
        // Gives a premature answer time to arrive, so the zero below means something.
        QTest::qWait(50);
        QCOMPARE(calls, 0);
        QCOMPARE(call("POST", "/request/" + id, "{\"response\": {\"body\": \"late\"}}").status, 200);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(outcome.body, QByteArray("late"));
        // The first answer has ended the request, so its id is unknown from then on and a second
        // answer is refused.
        QCOMPARE(call("POST", "/request/" + id, "{\"abort\": \"failed\"}").status, 404);
        // Lets the event loop run once more, since a second callback might come later than the
        // reply to the control call.
        QTest::qWait(20);
        QCOMPARE(calls, 1);
    }

    // Nobody answers the held request. The client's own limit of one second still applies, and the
    // caller gets an ordinary timeout error.
    void heldRequestTimesOut() {
        call("POST", "/route", "{\"url\": \"**\", \"hold\": true}");
        const Outcome outcome = fetch("GET", server.url("/"), 1);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->code, int(HttpError::TimedOut));
        QCOMPARE(outcome.error->message, QStringLiteral("The request timed out."));
    }

    void heldRequestContinuesToTheNetwork() {
        // One use is enough to hold this request, and it leaves no holding route behind that could
        // catch the continued request again.
        call("POST", "/route", "{\"url\": \"**\", \"times\": 1, \"hold\": true}");
        HttpClient client;
        Outcome outcome;
        int calls = 0;
        send(client, "GET", server.url("/"), &outcome, &calls);
        QTRY_COMPARE(eventsOf("requestHeld").size(), 1);
        const QString id = QString::number(eventsOf("requestHeld").first().value("id").toInteger());
        QCOMPARE(call("POST", "/request/" + id, "{\"continue\": true}").status, 200);
        QTRY_COMPARE(calls, 1);
        // The body comes from the server, so continuing hands the request to the network instead
        // of ending it with an empty answer.
        QCOMPARE(outcome.body, QByteArray("from server"));
    }

    // Held, answered and failed in any order: each continuation runs once.
    void thousandInFlight() {
        call("POST", "/route", "{\"url\": \"**/held\", \"hold\": true}");
        call("POST", "/route", "{\"url\": \"**/delayed\", \"response\": {\"delayMs\": 30, \"body\": \"d\"}}");
        HttpClient client;
        const qsizetype serverHits = server.requests().size();
        constexpr int count = 1000;
        // Both vectors get their full size at once. The callbacks keep pointers to the elements,
        // and a vector that grew would move them.
        std::vector<Outcome> outcomes(count);
        std::vector<int> calls(count, 0);
        // Odd numbers are held and even ones answered after 30 ms, so 500 of each are under way
        // together.
        for (int i = 0; i < count; ++i)
            send(client, "GET", server.url(i % 2 ? "/held" : "/delayed"), &outcomes[i], &calls[i]);
        QTRY_COMPARE_WITH_TIMEOUT(eventsOf("requestHeld").size(), count / 2, 20000);
        int n = 0;
        for (const QJsonObject &held : eventsOf("requestHeld")) {
            const QString id = QString::number(held.value("id").toInteger());
            // n starts at 0, so even positions get a response and odd ones the offline error, 250
            // each.
            const QByteArray answer =
                n++ % 2 ? "{\"abort\": \"offline\"}" : "{\"response\": {\"body\": \"h\"}}";
            QCOMPARE(call("POST", "/request/" + id, answer).status, 200);
        }
        // First waits until each request has been called back at least once, and only then, after
        // another 100 ms, asks for exactly once. Waiting for exactly once would end before a late
        // second call could show.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(calls.begin(), calls.end(), [](int c) { return c >= 1; }),
                                 20000);
        QTest::qWait(100);
        QVERIFY(std::all_of(calls.begin(), calls.end(), [](int c) { return c == 1; }));
        // All of the answers came from routes; no request slipped through to the server under
        // load.
        QCOMPARE(server.requests().size(), serverHits);
    }

    void offlineUntilReset() {
        // The reply carries the conditions as they now stand, so a script can confirm the change
        // without asking again.
        QCOMPARE(call("POST", "/network", "{\"offline\": true}").object.value("offline").toBool(), true);
        const Outcome offline = fetch("GET", server.url("/"));
        QVERIFY(offline.error);
        QCOMPARE(offline.error->code, int(HttpError::NotConnectedToInternet));
        call("POST", "/route", "{\"url\": \"**/routed\", \"response\": {\"body\": \"r\"}}");
        // Routes come before the network conditions, so a routed request is still answered while
        // the network is offline.
        QCOMPARE(fetch("GET", server.url("/routed")).body, QByteArray("r"));
        // Clears both the routes and the conditions. If only the route went, the request below
        // would fail as offline; if only the conditions went, it would still get "r".
        routes->reset();
        QCOMPARE(fetch("GET", server.url("/routed")).body, QByteArray("from server"));
    }

    void eventsCarryTheRequestAsSent() {
        call("POST", "/route", "{\"url\": \"**/fail\", \"abort\": \"refused\"}");
        fetch("GET", server.url("/ok"));
        fetch("GET", server.url("/fail"));
        // The request for /ok was sent first, so the first request event and the first response
        // event belong to it.
        const QJsonObject request = eventsOf("request").first();
        QCOMPARE(request.value("plugin").toString(), QStringLiteral("HttpRequest"));
        QCOMPARE(request.value("action").toString(), QStringLiteral("ajax"));
        QCOMPARE(request.value("page").toString(), QStringLiteral("page.html"));
        // The header was set on the client, not given with the request, so the event shows what
        // was really sent.
        QCOMPARE(request.value("headers").toObject().value("Authorization").toString(),
                 QStringLiteral("Bearer t-1"));
        const QJsonObject response = eventsOf("response").first();
        // Request and response share one id, which is how a script pairs them when several are
        // under way.
        QCOMPARE(response.value("id"), request.value("id"));
        QCOMPARE(response.value("status").toInt(), 200);
        QCOMPARE(response.value("action"), request.value("action"));
        QCOMPARE(response.value("body").toString(), QStringLiteral("from server"));
        // "from server" is 11 bytes long.
        QCOMPARE(response.value("bodySize").toInt(), 11);
        QCOMPARE(eventsOf("requestFailed").first().value("error").toString(),
                 QStringLiteral("Connection refused"));
    }

    // Every member that HAR 1.2 requires, at each level, in a file a viewer imports.
    void harHasTheRequiredFields() {
        // Has to exist before the requests are sent, since it records traffic as it passes. No one
        // hands it the requests.
        HarRecorder recorder;
        call("POST", "/route", "{\"url\": \"**/fail\", \"abort\": \"offline\"}");
        fetch("GET", server.url("/ok?a=1"));
        // A request that failed without an answer still has to become an entry, with a response
        // object that has the required members.
        fetch("POST", server.url("/fail"));
        QTemporaryDir dir;
        const QString path = dir.filePath("traffic.har");
        // write returns something that is false on success, hence the negation.
        QVERIFY(!recorder.write(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject log = QJsonDocument::fromJson(file.readAll()).object().value("log").toObject();
        // The required member names for each kind of object. The keys are the level names passed
        // to check below; an unknown one makes at() throw.
        const std::map<QString, QStringList> required{
            {"log", {"version", "creator", "entries"}},
            {"creator", {"name", "version"}},
            {"entry", {"startedDateTime", "time", "request", "response", "cache", "timings"}},
            {"request",
             {"method", "url", "httpVersion", "cookies", "headers", "queryString", "headersSize",
              "bodySize"}},
            {"response",
             {"status", "statusText", "httpVersion", "cookies", "headers", "content", "redirectURL",
              "headersSize", "bodySize"}},
            {"content", {"size", "mimeType"}},
            {"timings", {"send", "wait", "receive"}},
        };
        // A missing member ends this call of the lambda and marks the test as failed, but the
        // later levels are still checked, so one run can report gaps at several levels.
        const auto check = [&](const QString &level, const QJsonObject &object) {
            for (const QString &name : required.at(level))
                QVERIFY2(object.contains(name), qPrintable(level + " lacks " + name));
        };
        check("log", log);
        QCOMPARE(log.value("version").toString(), QStringLiteral("1.2"));
        check("creator", log.value("creator").toObject());
        const QJsonArray entries = log.value("entries").toArray();
        QCOMPARE(entries.size(), 2);
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            check("entry", entry);
            check("request", entry.value("request").toObject());
            check("response", entry.value("response").toObject());
            check("content", entry.value("response").toObject().value("content").toObject());
            check("timings", entry.value("timings").toObject());
            // The start time has to parse as an ISO date that allows milliseconds, so a present
            // but malformed text fails as well.
            QVERIFY(QDateTime::fromString(entry.value("startedDateTime").toString(), Qt::ISODateWithMs)
                        .isValid());
        }
        // The query ?a=1 is split into a list with one name and value.
        QCOMPARE(entries[0].toObject().value("request").toObject().value("queryString").toArray().size(), 1);
        QCOMPARE(entries[0]
                     .toObject()
                     .value("response")
                     .toObject()
                     .value("content")
                     .toObject()
                     .value("text")
                     .toString(),
                 QStringLiteral("from server"));
        // HAR leaves names that begin with an underscore to custom fields, so the reason for a
        // failed request can be kept there without breaking the format.
        QCOMPARE(entries[1].toObject().value("_error").toString(),
                 QStringLiteral("The Internet connection appears to be offline."));
    }
};

// Runs without a window system: the tests need an event loop and the network, but no display.
QTEST_GUILESS_MAIN(NetworkRoutesTest)
#include "tst_network_routes.moc"
