// The automation endpoint of a running lumo-debug, spoken to over raw HTTP as any client or attacker
// would: the access rules, and a bounded loop of random, malformed, truncated and huge requests after
// which the process still answers and nothing refused has changed anything.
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

const QByteArray token = "automation-test-token-0123456789";

struct Reply {
    int status = 0;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// One request on its own connection; status 0 when no whole answer came in time.
Reply exchange(quint16 port, const QByteArray &raw, int timeoutMs = 3000) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(raw);
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(50) &&
            socket.state() != QAbstractSocket::ConnectedState)
            break;
        received += socket.readAll();
        const qsizetype headerEnd = received.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            continue;
        static const QRegularExpression lengthHeader(QStringLiteral("(?i)content-length:\\s*(\\d+)"));
        const auto match = lengthHeader.match(QString::fromLatin1(received.left(headerEnd)));
        const qsizetype length = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (received.size() >= headerEnd + 4 + length) {
            Reply reply;
            reply.status = received.mid(9, 3).toInt();
            reply.body = received.mid(headerEnd + 4, length);
            return reply;
        }
    }
    return {};
}

QByteArray request(const QByteArray &method, const QByteArray &path, quint16 port,
                   const QByteArray &body = {},
                   const QList<QByteArray> &headers = {"Authorization: Bearer " + token},
                   bool withHost = true) {
    QByteArray raw = method + ' ' + path + " HTTP/1.1\r\n";
    if (withHost)
        raw += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const QByteArray &header : headers)
        raw += header + "\r\n";
    raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return raw;
}

// Starts lumo-debug with the endpoint on a free port; the port, or 0 when it did not start.
quint16 startLumo(QProcess &lumo, const QStringList &arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMO_AUTOMATION_TOKEN"), QString::fromLatin1(token));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    lumo.setProcessEnvironment(environment);
    lumo.setReadChannel(QProcess::StandardError);
    lumo.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE),
               QStringList{"--headless", "--automation", "0"} + arguments);
    if (!lumo.waitForStarted())
        return 0;
    static const QRegularExpression line(
        QStringLiteral("Automation: http://127\\.0\\.0\\.1:(\\d+)/ token (\\S+)"));
    QString err;
    QElapsedTimer clock;
    clock.start();
    while (!line.match(err).hasMatch() && clock.elapsed() < 30000 && lumo.state() == QProcess::Running) {
        lumo.waitForReadyRead(200);
        err += QString::fromUtf8(lumo.readAllStandardError());
    }
    const auto match = line.match(err);
    return match.hasMatch() && match.captured(2).toLatin1() == token ? quint16(match.captured(1).toUInt())
                                                                     : 0;
}

} // namespace

class AutomationEndpointTest : public QObject {
    Q_OBJECT

    QProcess lumo_;
    QTemporaryDir home_;
    quint16 port_ = 0;

    Reply authorized(const QByteArray &method, const QByteArray &path, const QByteArray &body = {}) {
        return exchange(port_, request(method, path, port_, body));
    }
    QJsonObject screenSize() { return authorized("GET", "/status").json().value("screen").toObject(); }

private slots:
    void initTestCase() {
        port_ = startLumo(lumo_, {"--app", TestApplication::fixtureAppDir(), "--home", home_.path()});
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

    // A new launch: whatever the run before left open, turned or changed is as the launch gave it.
    void resetLeavesNothingOfTheRunBefore() {
        QProcess lumo;
        QTemporaryDir home;
        const QString picture = TestApplication::fixturePath("leftopen/www/picture.png");
        const quint16 port =
            startLumo(lumo, {"--app", TestApplication::fixturePath("leftopen"), "--home", home.path(),
                             "--device", "tablet", "--location", "10,20", "--camera", picture});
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
        QVERIFY(status.value("devtools").isNull());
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
