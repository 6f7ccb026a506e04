// The automation endpoint of a running lumo-debug, spoken to over raw HTTP as any client or attacker
// would: the access rules, and a bounded loop of random, malformed, truncated and huge requests after
// which the process still answers and nothing refused has changed anything.
#include "../support/AutomationClient.h"
#include "../support/TestApplication.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray &token = AutomationClient::token;
using Reply = AutomationClient::Reply;
using AutomationClient::exchange;
using AutomationClient::request;

} // namespace

class AutomationEndpointTest : public QObject {
    Q_OBJECT

    QProcess lumo_;
    QTemporaryDir home_;
    quint16 port_ = 0;

    Reply authorized(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                     int timeoutMs = 3000) {
        return exchange(port_, request(method, path, port_, body), timeoutMs);
    }
    QJsonObject screenSize() { return authorized("GET", "/status").json().value("screen").toObject(); }

private slots:
    void initTestCase() {
        port_ = AutomationClient::launch(lumo_, home_.path());
        QVERIFY(port_ != 0);
    }

    void cleanupTestCase() {
        lumo_.kill();
        lumo_.waitForFinished();
    }

    void shortTokenIsAUsageError() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMO_AUTOMATION_TOKEN"), QStringLiteral("short"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE), {"--headless", "--automation", "0"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("LUMO_AUTOMATION_TOKEN"));
    }

    void refusedRequestsChangeNothing_data() {
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("status");
        const QByteArray bearer = "Authorization: Bearer " + token;
        QTest::newRow("no token") << QList<QByteArray>{} << QByteArray("127.0.0.1:%1") << 401;
        QTest::newRow("wrong token")
            << QList<QByteArray>{"Authorization: Bearer automation-test-token-0123456788"}
            << QByteArray("127.0.0.1:%1") << 401;
        QTest::newRow("token without Bearer")
            << QList<QByteArray>{"Authorization: " + token} << QByteArray("localhost:%1") << 401;
        QTest::newRow("from a page") << QList<QByteArray>{bearer, "Origin: http://example.test"}
                                     << QByteArray("127.0.0.1:%1") << 403;
        QTest::newRow("rebound name") << QList<QByteArray>{bearer} << QByteArray("attacker.test:%1") << 403;
        QTest::newRow("other port") << QList<QByteArray>{bearer} << QByteArray("127.0.0.1:1") << 403;
        QTest::newRow("no host") << QList<QByteArray>{bearer} << QByteArray() << 403;
    }
    void refusedRequestsChangeNothing() {
        QFETCH(QList<QByteArray>, headers);
        QFETCH(QByteArray, host);
        QFETCH(int, status);
        const QJsonObject before = screenSize();
        QVERIFY(!before.isEmpty());
        if (!host.isEmpty())
            headers << "Host: " + QByteArray(host).replace("%1", QByteArray::number(port_));
        const Reply reply = exchange(
            port_, request("POST", "/orientation", port_, R"({"orientation":"landscape"})", headers, false));
        QCOMPARE(reply.status, status);
        QVERIFY(!reply.json().value("error").toString().isEmpty());
        QCOMPARE(screenSize(), before);
    }

    void errorsAreJsonSentences_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown route") << QByteArray("GET") << QByteArray("/nothing") << QByteArray() << 404;
        QTest::newRow("wrong method") << QByteArray("GET") << QByteArray("/tap") << QByteArray() << 405;
        QTest::newRow("malformed json")
            << QByteArray("POST") << QByteArray("/tap") << QByteArray("{\"name\":") << 400;
        QTest::newRow("not an object")
            << QByteArray("POST") << QByteArray("/tap") << QByteArray("[1]") << 400;
        QTest::newRow("wrong type") << QByteArray("POST") << QByteArray("/tap") << QByteArray(R"({"name":3})")
                                    << 400;
        QTest::newRow("unknown member")
            << QByteArray("POST") << QByteArray("/back") << QByteArray(R"({"x":1})") << 400;
        QTest::newRow("nothing named") << QByteArray("POST") << QByteArray("/tap")
                                       << QByteArray(R"({"name":"no such button","timeoutMs":50})") << 404;
        QTest::newRow("off the screen")
            << QByteArray("POST") << QByteArray("/tap") << QByteArray(R"({"x":-1,"y":5})") << 400;
        QTest::newRow("bad latitude") << QByteArray("POST") << QByteArray("/location")
                                      << QByteArray(R"({"latitude":91,"longitude":0})") << 400;
        QTest::newRow("wait times out") << QByteArray("POST") << QByteArray("/wait")
                                        << QByteArray(R"({"name":"never","timeoutMs":50})") << 408;
        QTest::newRow("over 1 MB") << QByteArray("POST") << QByteArray("/tap")
                                   << QByteArray(1024 * 1024 + 1, 'x') << 413;
    }
    void errorsAreJsonSentences() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const Reply reply = authorized(method, path, body);
        QCOMPARE(reply.status, status);
        QVERIFY2(reply.json().value("error").toString().endsWith(QLatin1Char('.')), reply.body.constData());
    }

    // An action waits for its target to be enabled; one that stays disabled past timeoutMs answers 409
    // with what kept it and what the screen holds. The album's open button is disabled until a picture
    // is chosen.
    void anActionOnATargetThatStaysDisabledAnswers409() {
        const auto held = [this](const QByteArray &path, const QByteArray &body) {
            return authorized("POST", path, body, 30000).status;
        };
        QCOMPARE(held("/tap", R"({"role":"debugButton","name":"Debug","timeoutMs":20000})"), 200);
        QCOMPARE(held("/tap", R"({"role":"menuItem","name":"扫描二维码","timeoutMs":20000})"), 200);
        QCOMPARE(held("/tap", R"({"role":"button","name":"相册","timeoutMs":20000})"), 200);
        QCOMPARE(held("/wait", R"({"name":"打开","settled":true,"timeoutMs":20000})"), 200);

        const Reply reply =
            authorized("POST", "/tap", R"({"role":"button","name":"打开","timeoutMs":200})", 30000);
        QCOMPARE(reply.status, 409);
        const QString error = reply.json().value("error").toString();
        QVERIFY2(error.startsWith(QStringLiteral(
                     "The button named '打开' is on the screen but not enabled; the screen shows ")),
                 qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("button '取消'")), qPrintable(error));
        QCOMPARE(held("/reset", {}), 200);
    }

    // An unknown route's error lists every route, the network's among them.
    void unknownRouteNamesTheRoutes() {
        const QString error = authorized("GET", "/nothing", QByteArray()).json().value("error").toString();
        QVERIFY2(error.contains(QStringLiteral("POST /tap, ")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("DELETE /routes, ")), qPrintable(error));
    }

    // Answers and events are held to the schema as every exchange reads them (AutomationClient): these
    // calls make the answers of most routes and the events they record.
    void answersAndEventsFollowTheSchema_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("status") << QByteArray("GET") << QByteArray("/status") << QByteArray();
        QTest::newRow("screen") << QByteArray("GET") << QByteArray("/screen") << QByteArray();
        QTest::newRow("tap a point") << QByteArray("POST") << QByteArray("/tap")
                                     << QByteArray(R"({"x":1,"y":1})");
        QTest::newRow("swipe") << QByteArray("POST") << QByteArray("/swipe")
                               << QByteArray(
                                      R"({"from":{"x":5,"y":300},"to":{"x":5,"y":200},"durationMs":0})");
        QTest::newRow("turn") << QByteArray("POST") << QByteArray("/orientation")
                              << QByteArray(R"({"orientation":"portrait"})");
        QTest::newRow("location") << QByteArray("POST") << QByteArray("/location")
                                  << QByteArray(R"({"off":true})");
        QTest::newRow("broadcast") << QByteArray("POST") << QByteArray("/broadcast")
                                   << QByteArray(R"({"name":"schema","data":{"a":1}})");
        QTest::newRow("network") << QByteArray("POST") << QByteArray("/network")
                                 << QByteArray(R"({"latencyMs":0})");
        QTest::newRow("route") << QByteArray("POST") << QByteArray("/route")
                               << QByteArray(R"({"url":"**/schema","abort":"failed"})");
        QTest::newRow("routes") << QByteArray("DELETE") << QByteArray("/routes") << QByteArray();
        QTest::newRow("locator") << QByteArray("POST") << QByteArray("/locatorAt")
                                 << QByteArray(R"({"x":100,"y":300})");
        QTest::newRow("events") << QByteArray("GET") << QByteArray("/events?after=0") << QByteArray();
    }
    void answersAndEventsFollowTheSchema() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        const Reply reply = authorized(method, path, body);
        QVERIFY2(reply.status == 200 || (path == "/locatorAt" && reply.status == 404),
                 reply.body.constData());
    }

    // A new launch: whatever the run before left open, turned or changed is as the launch gave it.
    void resetLeavesNothingOfTheRunBefore() {
        QProcess lumo;
        QTemporaryDir home;
        const QString picture = TestApplication::fixturePath("leftopen/www/picture.png");
        const quint16 port =
            AutomationClient::launch(lumo, home.path(),
                                     {"--app", TestApplication::fixturePath("leftopen"), "--device", "tablet",
                                      "--location", "10,20", "--camera", picture});
        QVERIFY(port != 0);
        const auto call = [port](const QByteArray &method, const QByteArray &path,
                                 const QByteArray &body = {}) {
            return exchange(port, request(method, path, port, body), 20000);
        };
        const auto status = [&call] { return call("GET", "/status").json(); };
        const auto startPageLoaded = [&status] {
            const QJsonObject page = status().value("pages").toArray().first().toObject();
            return page.value("title").toString() == QStringLiteral("Left open") &&
                   !page.value("loading").toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(startPageLoaded(), 20000);
        QCOMPARE(call("POST", "/tap", R"({"x":300,"y":500})").status, 200);
        // The wheel panel, the alert and the preview.
        const qsizetype leftOpen = 3;
        QTRY_VERIFY_WITH_TIMEOUT(status().value("screens").toArray().size() == leftOpen, 20000);
        QCOMPARE(call("POST", "/orientation", R"({"orientation":"landscape"})").status, 200);
        QCOMPARE(call("POST", "/location", R"({"latitude":30,"longitude":40})").status, 200);
        QCOMPARE(call("POST", "/camera", R"({"none":true})").status, 200);
        const qint64 before = call("GET", "/events").json().value("last").toInteger();

        QCOMPARE(call("POST", "/reset", R"({"home":"relative/home"})").status, 400);
        QCOMPARE(status().value("screens").toArray().size(), leftOpen);
        QCOMPARE(call("POST", "/reset").status, 200);

        const QJsonObject after = status();
        QCOMPARE(after.value("screens").toArray(), QJsonArray());
        QCOMPARE(after.value("pages").toArray().size(), 1);
        QCOMPARE(after.value("screen").toObject().value("width").toDouble(), 768.0);
        QCOMPARE(after.value("camera").toString(), QStringLiteral("pictures"));
        const auto logged = [&call, before](const QString &text) {
            for (const QJsonValue event : call("GET", "/events").json().value("events").toArray())
                if (event.toObject().value("seq").toInteger() > before &&
                    event.toObject().value("text").toString().contains(text))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("10.000000")), 20000);
        QVERIFY(!logged(QStringLiteral("30.000000")));
        QVERIFY(call("GET", "/events?after=0")
                    .json()
                    .value("events")
                    .toArray()
                    .first()
                    .toObject()
                    .value("seq")
                    .toInteger() > before);
        lumo.kill();
        lumo.waitForFinished();
    }

    void statusNamesTheStack() {
        const QJsonObject status = authorized("GET", "/status").json();
        QCOMPARE(status.value("device").toString(), QStringLiteral("phone"));
        QCOMPARE(status.value("screen").toObject().value("width").toDouble(), 375.0);
        QCOMPARE(status.value("pages").toArray().size(), 1);
        // The automation endpoint opens the inspector that it relays.
        QVERIFY(status.value("devtools").toInt() > 0);
    }

    // Bounded: a fixed number of requests from a seeded generator, so a failure can be replayed.
    void randomRequestsCrashNothing() {
        QRandomGenerator random(20261216);
        const QList<QByteArray> paths{"/status",    "/screen",
                                      "/tap",       "/select",
                                      "/type",      "/back",
                                      "/wait",      "/events",
                                      "/location",  "/camera",
                                      "/broadcast", "/nothing",
                                      "/",          "/status/../screen",
                                      "/%00",       "/events?after=-5&timeoutMs=abc"};
        const QList<QByteArray> methods{"GET", "POST", "PUT", "DELETE", "HEAD", "BREW"};
        const QList<QByteArray> bodies{"",
                                       "{",
                                       "}",
                                       "null",
                                       "[]",
                                       "\"text\"",
                                       "{\"id\":null}",
                                       "{\"name\":[]}",
                                       "{\"x\":1e308,\"y\":-1e308}",
                                       "{\"row\":-3,\"name\":\"w\"}",
                                       "{\"value\":{},\"id\":\"e1\"}",
                                       "{\"timeoutMs\":\"9\"}",
                                       "{\"latitude\":\"a\"}",
                                       "{\"path\":\"/nonexistent\"}",
                                       "{\"name\":\"\\ud800\"}",
                                       "\xff\xfe\x00garbage"};
        for (int i = 0; i < 300; ++i) {
            const QByteArray method = methods.at(random.bounded(methods.size()));
            const QByteArray path = paths.at(random.bounded(paths.size()));
            QByteArray body = bodies.at(random.bounded(bodies.size()));
            QByteArray raw = request(method, path, port_, body);
            switch (random.bounded(6)) {
            case 0: // truncated: the connection ends in the middle
                raw.chop(random.bounded(int(raw.size())));
                break;
            case 1: // random bytes in place of a request
                raw = QByteArray(random.bounded(1, 400), Qt::Uninitialized);
                for (char &c : raw)
                    c = char(random.bounded(256));
                break;
            case 2: // a body much longer than allowed
                raw = request(method, path, port_, QByteArray(1024 * 1024 + random.bounded(4096), '{'));
                break;
            default:
                break;
            }
            exchange(port_, raw, 300);
            if (i % 50 == 0)
                QCOMPARE(authorized("GET", "/status").status, 200);
        }
        QCOMPARE(lumo_.state(), QProcess::Running);
        QCOMPARE(authorized("GET", "/status").status, 200);
        QCOMPARE(authorized("GET", "/screen").status, 200);
    }
};

QTEST_GUILESS_MAIN(AutomationEndpointTest)
#include "tst_automation_endpoint.moc"
