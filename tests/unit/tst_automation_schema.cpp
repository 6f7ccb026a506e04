// The endpoint's schema as the router uses it: what it refuses and with which sentence, what it fills
// in; and the conformance check that the end-to-end tests hold every answer and event to.
#include "../support/SchemaConformance.h"
#include "app/automation/AutomationRouter.h"
#include "app/automation/AutomationSchema.h"
#include "platform/http/HttpExchange.h"
#include "platform/views/ElementRole.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Qt Test runs each slot that has a _data partner once per row of that partner. The first two such
// tests send their rows through run() and look at the refusal or at the members handed over; the
// later ones check the router's list of routes, compare the schema with the code's own lists, and
// try SchemaConformance on good and bad samples.
class AutomationSchemaTest : public QObject {
    Q_OBJECT

    struct Outcome {
        // Stays 0 if the router never replies, which matches neither the 200 nor the 400 the tests
        // expect.
        int status = 0;
        QString error;
        // Filled by the handler alone, so it stays empty when a request is refused before the
        // handler is called.
        QJsonObject handed;
    };

    // The route run through a router whose handler keeps the members it was given.
    static Outcome run(const QString &line, const QByteArray &body) {
        // "GET /events?after=12" splits at its first space into the method "GET" and a target
        // whose path is "/events" and whose query is "after=12".
        const QString method = line.section(u' ', 0, 0);
        const QUrl target(line.section(u' ', 1));
        Outcome outcome;
        // The size given here is the one the expected sentences quote as 375 × 667 points; change
        // them together.
        AutomationRouter router(nullptr, [] { return QSizeF(375, 667); });
        QString schemaPath = target.path();
        // The handler is added under the path as the schema writes it, with a placeholder such as
        // ID, while the row names a real one such as "/request/7". A path that no route matches is
        // added as it stands.
        for (const AutomationSchema::Route &route : AutomationSchema::shared().routes())
            if (QString parameter; route.method == method && route.matchesPath(target.path(), &parameter))
                schemaPath = route.path;
        router.add(method, schemaPath,
                   [&outcome](const RequestMembers &members, const AutomationAnswer &answer) {
                       // Only these members are kept for the tests. A row that checks another one
                       // needs its name here, or the handed value reads as undefined.
                       for (const QString name : {"timeoutMs", "after", "durationMs", "x", "off", "response"})
                           if (!members.value(name).isUndefined())
                               outcome.handed.insert(name, members.value(name));
                       answer(AutomationReply::json({}));
                   });
        // Both lambdas write to the local outcome by reference and it is returned straight after,
        // so the router has to call the handler and reply before run() returns.
        router.run(method, target.path(), QUrlQuery(target), body, [&outcome](const AutomationReply &reply) {
            outcome.status = reply.status;
            outcome.error = QJsonDocument::fromJson(reply.body).object().value("error").toString();
        });
        return outcome;
    }

private slots:
    void refusedWithTheSchemasSentence_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The order id, name, role, x, y, timeoutMs is not alphabetical. Taken from the keys of a
        // QJsonObject, which are sorted, timeoutMs would come before x and the row would fail.
        QTest::newRow("unknown member, in the schema's order")
            << "POST /tap" << QByteArray("{\"name\":\"OK\",\"z\":1}")
            << "Unknown member 'z'; this route takes id, name, role, x, y, timeoutMs.";
        QTest::newRow("wrong type") << "POST /tap" << QByteArray("{\"name\":1}")
                                    << "The member 'name' must be a text.";
        QTest::newRow("member of a route that takes none")
            << "POST /back" << QByteArray("{\"x\":1}") << "This route takes no member; 'x' was given.";
        QTest::newRow("x without y") << "POST /tap" << QByteArray("{\"x\":1}")
                                     << "x and y must both be numbers on the screen (375 × 667 points).";
        // The screen is 375 wide and x = 375 is refused, so the right edge itself is already
        // outside; x has to stay below the width.
        QTest::newRow("off the screen") << "POST /tap" << QByteArray("{\"x\":375,\"y\":1}")
                                        << "x and y must both be numbers on the screen (375 × 667 points).";
        // A role may narrow a name but does not name an element by itself.
        QTest::newRow("nothing named") << "POST /tap" << QByteArray("{\"role\":\"button\"}")
                                       << "Name the element: give its id, its name, or its role and name.";
        // A stray member inside a point gets the route's own sentence about points, unlike one
        // inside response further down, which is named.
        QTest::newRow("a point with more")
            << "POST /swipe" << QByteArray("{\"from\":{\"x\":1,\"y\":1,\"z\":1},\"to\":{\"x\":1,\"y\":1}}")
            << "from and to must both be {x, y} on the screen (375 × 667 points), durationMs from 0 to "
               "10000.";
        QTest::newRow("malformed page")
            << "POST /wait" << QByteArray("{\"page\":\"((\"}")
            << "page is not a valid regular expression: missing closing parenthesis.";
        QTest::newRow("latitude beyond")
            << "POST /location" << QByteArray("{\"latitude\":91,\"longitude\":0}")
            << "Give latitude (-90 to 90) and longitude (-180 to 180), or off: true.";
        // off: false counts as not given, so without a position there is nothing left to set.
        QTest::newRow("off: false alone")
            << "POST /location" << QByteArray("{\"off\":false}")
            << "Give latitude (-90 to 90) and longitude (-180 to 180), or off: true.";
        QTest::newRow("path and none") << "POST /camera" << QByteArray("{\"path\":\"/a.png\",\"none\":true}")
                                       << "Give a picture file or folder as path, or none: true.";
        QTest::newRow("other orientation")
            << "POST /orientation" << QByteArray("{\"orientation\":\"upside\"}")
            << "orientation must be \"portrait\" or \"landscape\".";
        QTest::newRow("empty broadcast")
            << "POST /broadcast" << QByteArray("{\"name\":\"\"}") << "Give the notification's name.";
        QTest::newRow("after not whole")
            << "GET /events?after=x" << QByteArray()
            << "after and timeoutMs must be whole numbers, timeoutMs not negative.";
        // Waits are treated differently at their two ends: a negative one is refused here, while
        // one that is too long is cut to the limit in the rows of passedWithDefaultsAndClamps.
        QTest::newRow("negative wait") << "GET /screenshot?timeoutMs=-1" << QByteArray()
                                       << "timeoutMs must be a whole number, not negative.";
        QTest::newRow("hold false") << "POST /route" << QByteArray("{\"url\":\"**\",\"hold\":false}")
                                    << "hold must be true.";
        QTest::newRow("abort unknown") << "POST /route" << QByteArray("{\"url\":\"**\",\"abort\":\"lost\"}")
                                       << "abort must be one of failed, timedOut, offline, refused.";
        // The sentence begins with the member that holds the object, and lists what that object
        // takes, not what the route takes.
        QTest::newRow("nested unknown")
            << "POST /route" << QByteArray("{\"url\":\"**\",\"response\":{\"code\":1}}")
            << "response: Unknown member 'code'; this route takes status, headers, body, bodyBase64, file, "
               "delayMs.";
        // Each of the two is fine alone; the refusal is for giving both.
        QTest::newRow("two bodies") << "POST /request/7"
                                    << QByteArray("{\"response\":{\"body\":\"a\",\"file\":\"/b\"}}")
                                    << "Give at most one of body, bodyBase64 and file.";
        // The body is well-formed JSON, so this row tests the demand for an object, not the
        // parser.
        QTest::newRow("not an object")
            << "POST /tap" << QByteArray("[1]") << "The body must be a JSON object (not an object).";
    }
    void refusedWithTheSchemasSentence() {
        // QFETCH finds a column by its name and type, so these must agree with the addColumn calls
        // in the _data function.
        QFETCH(QString, route);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const Outcome outcome = run(route, body);
        QCOMPARE(outcome.status, 400);
        // The whole sentence is compared, so a change of wording in a refusal has to be made in
        // the rows too.
        QCOMPARE(outcome.error, error);
    }

    void passedWithDefaultsAndClamps_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("handed");
        QTest::newRow("default wait")
            << "POST /tap" << QByteArray("{\"name\":\"OK\"}") << "timeoutMs" << QJsonValue(5000);
        // Too long a wait is no error: 900000 is cut to 60000 and the request goes through.
        QTest::newRow("wait clamped") << "POST /tap" << QByteArray("{\"name\":\"OK\",\"timeoutMs\":900000}")
                                      << "timeoutMs" << QJsonValue(60000);
        QTest::newRow("default swipe")
            << "POST /swipe" << QByteArray("{\"from\":{\"x\":1,\"y\":1},\"to\":{\"x\":9,\"y\":9}}")
            << "durationMs" << QJsonValue(300);
        // The query carries the text "12", but the handler must get the number 12; a QJsonValue
        // holding text would not compare equal.
        QTest::newRow("query item") << "GET /events?after=12" << QByteArray() << "after" << QJsonValue(12);
        QTest::newRow("long poll clamped")
            << "GET /events?timeoutMs=99999999" << QByteArray() << "timeoutMs" << QJsonValue(60000);
        // A member sent as null must reach the handler as if it had been left out. Had null been
        // passed on, run() would have kept it, and null does not equal undefined.
        QTest::newRow("null object is none")
            << "POST /request/3" << QByteArray("{\"response\":null,\"continue\":true}") << "response"
            << QJsonValue(QJsonValue::Undefined);
    }
    void passedWithDefaultsAndClamps() {
        QFETCH(QString, route);
        QFETCH(QByteArray, body);
        QFETCH(QString, member);
        QFETCH(QJsonValue, handed);
        const Outcome outcome = run(route, body);
        QCOMPARE(outcome.status, 200);
        // value() gives undefined for a name that was not kept, which is what the null row
        // compares with.
        QCOMPARE(outcome.handed.value(member), handed);
    }

    void unknownRoutesListTheRoutesTaken() {
        AutomationRouter router;
        router.add("GET", "/status", [](const RequestMembers &, const AutomationAnswer &answer) {
            answer(AutomationReply::json({}));
        });
        router.add("DELETE", "/route/ID", [](const RequestMembers &, const AutomationAnswer &answer) {
            answer(AutomationReply::json({}));
        });
        // Both requests below write to this one reply. Without a second answer it would still hold
        // 405, and the check for 404 would fail.
        AutomationReply reply;
        router.run("POST", "/status", {}, {}, [&reply](const AutomationReply &given) { reply = given; });
        // A known path with the wrong method gives 405, an unknown path 404. The sentence lists
        // the two routes added above, in the order they were added and with ID as written.
        QCOMPARE(reply.status, 405);
        QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("error").toString(),
                 "There is no route POST /status; the routes are GET /status, DELETE /route/ID.");
        router.run("GET", "/nothing", {}, {}, [&reply](const AutomationReply &given) { reply = given; });
        QCOMPARE(reply.status, 404);
    }

    // The roles the schema names are the ones the screen reader gives.
    void rolesAreTheReadersOwn() { QCOMPARE(AutomationSchema::shared().roles(), roleNames()); }

    // What the schema says of the network matches what the network code takes.
    void abortReasonsAreTheExchangesOwn() {
        for (const AutomationSchema::Route &route : AutomationSchema::shared().routes())
            for (const QJsonValue member : route.members)
                if (member["name"] == QJsonValue("abort")) {
                    // Lists are compared item by item, so the schema must give the reasons in the
                    // same order as abortReasons(), not just the same ones.
                    QStringList reasons;
                    for (const QJsonValue reason : member["enum"].toArray())
                        reasons << reason.toString();
                    QCOMPARE(reasons, HttpExchange::abortReasons());
                }
    }

    void strayingAnswersAndEventsAreCaught_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<bool>("conforms");
        const QJsonObject base{{"seq", 3}, {"time", 1700000000000.0}};
        // Adds seq and time to a row's fields, so that a row expected to stray does so through its
        // own members and not for want of these.
        auto with = [&base](QJsonObject fields) {
            for (auto it = base.begin(); it != base.end(); ++it)
                fields.insert(it.key(), it.value());
            return fields;
        };
        QTest::newRow("screen shown")
            << with({{"type", "screenShown"}, {"screen", "DateWheelView"}, {"settled", true}}) << true;
        // The same event as the row before but without settled, which shows that the member is
        // required.
        QTest::newRow("settled missing")
            << with({{"type", "screenShown"}, {"screen", "DateWheelView"}}) << false;
        QTest::newRow("member not named") << with({{"type", "reset"}, {"home", "/h"}, {"extra", 1}}) << false;
        QTest::newRow("wrong type") << with({{"type", "urlOpened"}, {"url", 5}}) << false;
        // This one strays at the lookup of its type, before any member is looked at.
        QTest::newRow("unknown event") << with({{"type", "exploded"}}) << false;
        QTest::newRow("page loaded") << with({{"type", "pageLoaded"},
                                              {"pageId", "p2"},
                                              {"url", "lumo://app/index.html"},
                                              {"targetId", "A1"}})
                                     << true;
        // QJsonValue() is null, not absent: object and data are there, and their types have to
        // take null.
        QTest::newRow("nullable data")
            << with({{"type", "broadcast"}, {"name", "n"}, {"object", QJsonValue()}, {"data", QJsonValue()}})
            << true;
    }
    void strayingAnswersAndEventsAreCaught() {
        QFETCH(QJsonObject, event);
        QFETCH(bool, conforms);
        const QString stray = SchemaConformance::eventStrays(event);
        // The stray is printed on failure, so an event wrongly refused tells which member was at
        // fault.
        QVERIFY2(stray.isEmpty() == conforms, qPrintable(stray));
        // The same event is judged again inside the answer of GET /events, where the verdict must
        // not change through the array around it. The query in the target must not keep the route
        // from being found.
        const QByteArray answer =
            QJsonDocument(QJsonObject{{"events", QJsonArray{event}}, {"last", 3}}).toJson();
        QCOMPARE(SchemaConformance::answerStrays("GET", "/events?after=0", 200, answer).isEmpty(), conforms);
    }

    void answersAreJudgedByTheirRoute() {
        const QByteArray element =
            "{\"tapped\":{\"id\":\"e1\",\"role\":\"button\",\"name\":\"OK\",\"text\":\"OK\",\"rect\":{\"x\":"
            "0,\"y\":0,\"width\":1,\"height\":1},\"enabled\":true}}";
        QCOMPARE(SchemaConformance::answerStrays("POST", "/tap", 200, element), QString());
        // A tap may answer with a bare point instead of an element. The next check leaves out y,
        // and {x} alone fits neither form.
        QCOMPARE(SchemaConformance::answerStrays("POST", "/tap", 200, "{\"tapped\":{\"x\":1,\"y\":2}}"),
                 QString());
        QVERIFY(!SchemaConformance::answerStrays("POST", "/tap", 200, "{\"tapped\":{\"x\":1}}").isEmpty());
        // replace() changes the array it is called on, so it works on a copy. "button" occurs only
        // as the role, so the unknown role "knob" is all that differs from the accepted answer.
        QVERIFY(!SchemaConformance::answerStrays("POST", "/tap", 200,
                                                 QByteArray(element).replace("button", "knob"))
                     .isEmpty());
        // The same route with status 404 is held to the error shape: a text under "error" passes,
        // the same text under "message" does not.
        QCOMPARE(SchemaConformance::answerStrays("POST", "/tap", 404, "{\"error\":\"No button.\"}"),
                 QString());
        QVERIFY(
            !SchemaConformance::answerStrays("POST", "/tap", 404, "{\"message\":\"No button.\"}").isEmpty());
        // The 12 in the path has to match the route's placeholder, and removed gives it back as
        // text.
        QCOMPARE(SchemaConformance::answerStrays("DELETE", "/route/12", 200, "{\"removed\":\"12\"}"),
                 QString());
        // The schema has no such route, so the empty object passes without being judged.
        QCOMPARE(SchemaConformance::answerStrays("GET", "/json/version", 200, "{}"), QString());
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp file: its
// generated code has to be compiled where the class is visible.
QTEST_MAIN(AutomationSchemaTest)
#include "tst_automation_schema.moc"
