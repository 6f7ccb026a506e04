/*
 * Runs HttpClient against a small server on this machine and checks both ends: the request as it
 * arrived, and the response or error handed back. The helper send() turns the client's callbacks
 * into a value by running the event loop until one of them fires. The tests share one server,
 * whose answer init() resets before each row, so a test that needs another answer sets it before
 * sending. The device profile, the TLS defaults and the cookie jar belong to the whole process, so
 * what one test changes there lasts into the next.
 */
#include "platform/device/DeviceProfile.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpNetwork.h"
#include "platform/http/HttpStandardHeaders.h"
#include "platform/storage/ApplicationFolders.h"
#include "tests/support/net/RawHttpServer.h"
#include "tests/support/net/TestCertificates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

// A JSON value written as JSON text; "" stands for no parameters at all.
QVariant parameters(const QByteArray &jsonText) {
    // An invalid QVariant means that no parameters were passed. That differs from "{}" and "null",
    // which are parameters that happen to be empty, and the tests expect different requests for
    // them.
    if (jsonText.isEmpty())
        return {};
    // QJsonDocument takes only an array or an object at the top, so the text is wrapped in
    // brackets and the first item taken out again. This lets rows use a bare text, number or null.
    return QJsonDocument::fromJson("[" + jsonText + "]").array().at(0).toVariant();
}

// After a callback either response or error is set. If none ran in time both stay empty, so a test
// that requires one of them fails instead of hanging.
struct Outcome {
    // False when the callback ran while client.send() was still on the stack.
    bool afterSendReturned = false;
    bool onMainThread = false;
    std::optional<HttpResponse> response; // set on success
    QByteArray body;
    std::optional<HttpError> error; // set on failure
};

Outcome send(HttpClient &client, const QString &method, const QString &location, const QVariant &params = {},
             int timeoutMilliseconds = 10000) {
    // Empty until a callback has run, which is what the wait below looks for.
    std::optional<Outcome> outcome;
    bool returned = false;
    const auto onMainThread = [] {
        return QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    client.send(
        method, location, params,
        [&](const HttpResponse &response, const QByteArray &body) {
            outcome = Outcome{returned, onMainThread(), response, body, std::nullopt};
        },
        [&](const HttpError &error) {
            outcome = Outcome{returned, onMainThread(), std::nullopt, {}, error};
        });
    // The callbacks read this flag through a reference, so one that fires inside client.send()
    // still sees false and a later one sees true.
    returned = true;
    // Waiting this way keeps the event loop running, which the client and the server in this same
    // thread both need to make progress.
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, timeoutMilliseconds))
        return Outcome{};
    return *outcome;
}

} // namespace

class HttpClientTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(server.listen());
        DeviceProfile::setCurrent(DeviceProfile::phone());
    }
    // Runs before each row as well as before each test, so a status or silence set by one row does
    // not reach the next.
    void init() {
        server.respondAlways(RawHttpServer::response(200, "ok", {{"Content-Type", "text/plain"}}));
    }

    void formQueryText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("query");
        // The keys come out sorted and not in the order written: b then a becomes a=1&b=2.
        QTest::newRow("keys sorted") << QByteArray(R"({"b":2,"a":1})") << QByteArray("a=1&b=2");
        // Sorting goes by character code, where capitals come before small letters, so B stands
        // before a.
        QTest::newRow("upper case first") << QByteArray(R"({"a":2,"B":1})") << QByteArray("B=1&a=2");
        // A nested key is written as outer[inner] with the brackets escaped, so user and age give
        // user%5Bage%5D. The inner keys are sorted too.
        QTest::newRow("nested object") << QByteArray(R"({"user":{"name":"li","age":30}})")
                                       << QByteArray("user%5Bage%5D=30&user%5Bname%5D=li");
        // Items of a list share the name ids[] and keep their order, 3 before 1; sorting applies
        // to keys alone.
        QTest::newRow("array in order")
            << QByteArray(R"({"ids":[3,1]})") << QByteArray("ids%5B%5D=3&ids%5B%5D=1");
        // The names are joined level by level: a, then [] for the list, then [x] or [y] for the
        // key inside the object.
        QTest::newRow("objects in an array")
            << QByteArray(R"({"a":[{"y":1,"x":2}]})") << QByteArray("a%5B%5D%5Bx%5D=2&a%5B%5D%5By%5D=1");
        // A null leaves out the equals sign as well, so k:null becomes "k", where an empty text
        // would have a value part.
        QTest::newRow("null is the bare name") << QByteArray(R"({"k":null,"m":"1"})") << QByteArray("k&m=1");
        // A space becomes %20 and not a plus sign, and the Chinese character is escaped as its
        // three UTF-8 bytes E4 B8 AD.
        QTest::newRow("escaped value")
            << QByteArray(R"({"v":"a b&c%d中"})") << QByteArray("v=a%20b%26c%25d%E4%B8%AD");
        // Both characters may stand unescaped in the query part of a URL, so they are left alone.
        QTest::newRow("slash and question mark kept")
            << QByteArray(R"({"v":"a/b?c"})") << QByteArray("v=a/b?c");
        QTest::newRow("unreserved kept")
            << QByteArray(R"({"k-._~":"Az09-._~"})") << QByteArray("k-._~=Az09-._~");
        QTest::newRow("delimiters escaped")
            << QByteArray("{\"s\":\":#[]@!$&\x27()*+,;=\"}")
            << QByteArray("s=%3A%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D");
        QTest::newRow("escaped name") << QByteArray(R"({"a b=":"1"})") << QByteArray("a%20b%3D=1");
        QTest::newRow("booleans") << QByteArray(R"({"t":true,"f":false})") << QByteArray("f=0&t=1");
        // A whole number has no decimal point. The large one is written 1e+21, and its plus sign
        // is then escaped as %2B.
        QTest::newRow("numbers shortest") << QByteArray(R"({"a":2,"b":1.5,"c":-0.25,"d":1e21})")
                                          << QByteArray("a=2&b=1.5&c=-0.25&d=1e%2B21");
        // A value without a key has an empty name, which leaves the equals sign in front.
        QTest::newRow("top-level text") << QByteArray(R"("a b")") << QByteArray("=a%20b");
        QTest::newRow("top-level null") << QByteArray("null") << QByteArray("");
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("");
    }
    void formQueryText() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, query);
        HttpClient client;
        const Outcome outcome = send(client, "GET", server.url("/q"), parameters(json));
        QVERIFY(outcome.response);
        // The question mark is expected even when the query is empty, so the rows for null and {}
        // ask for "/q?".
        QCOMPARE(server.lastRequest().target, "/q?" + query);
    }

    void parametersInLocation_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("jsonEncoder");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("no query part")
            << "GET" << false << "/p" << QByteArray(R"({"a":1})") << QByteArray("/p?a=1");
        QTest::newRow("query part") << "GET" << false << "/p?x=1" << QByteArray(R"({"a":1})")
                                    << QByteArray("/p?x=1&a=1");
        // Empty parameters still add the separator: a question mark here, and an ampersand in the
        // next row, where the location already has a query. With no parameters at all the location
        // stays as it was.
        QTest::newRow("empty parameters") << "GET" << false << "/p" << QByteArray("{}") << QByteArray("/p?");
        QTest::newRow("empty after query")
            << "GET" << false << "/p?x=1" << QByteArray("{}") << QByteArray("/p?x=1&");
        QTest::newRow("no parameters") << "GET" << false << "/p" << QByteArray() << QByteArray("/p");
        // The query has to go in before the "#". Put after it, the query would become part of the
        // fragment, which is not sent to a server.
        QTest::newRow("fragment stays last")
            << "GET" << false << "/p#top" << QByteArray(R"({"a":1})") << QByteArray("/p?a=1");
        // For a method that carries its parameters in the location, the JSON encoder writes them
        // just as the form encoder does.
        QTest::newRow("json encoder")
            << "GET" << true << "/p" << QByteArray(R"({"a":[1]})") << QByteArray("/p?a%5B%5D=1");
        // The method is recognised whatever its case and is sent in capitals, as the check against
        // toUpper() below requires.
        QTest::newRow("lower-case get")
            << "get" << false << "/p" << QByteArray(R"({"a":1})") << QByteArray("/p?a=1");
        QTest::newRow("DELETE") << "DELETE" << false << "/p" << QByteArray(R"({"a":1})")
                                << QByteArray("/p?a=1");
        QTest::newRow("HEAD") << "HEAD" << true << "/p" << QByteArray(R"({"a":1})") << QByteArray("/p?a=1");
    }
    void parametersInLocation() {
        QFETCH(QString, method);
        QFETCH(bool, jsonEncoder);
        QFETCH(QString, location);
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, target);
        HttpClient client;
        if (jsonEncoder)
            client.setRequestEncoder(HttpRequestEncoder::json());
        QVERIFY(send(client, method, server.url(location), parameters(json)).response);
        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, method.toUpper().toLatin1());
        QCOMPARE(request.target, target);
        // Parameters that went into the location must not be sent a second time as a body, nor may
        // a content type announce one.
        QVERIFY(request.body.isEmpty());
        QVERIFY(!request.hasHeader("Content-Type"));
    }

    void bodies_data() {
        QTest::addColumn<bool>("jsonEncoder");
        // A Content-Type set on the client beforehand; empty means that none is set.
        QTest::addColumn<QString>("standingContentType");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("form") << false << QString() << QByteArray(R"({"page":2,"name":"a b"})")
                              << QByteArray("name=a%20b&page=2")
                              << QByteArray("application/x-www-form-urlencoded");
        // The form encoder names its content type even when the body is empty, here and in the
        // next row without parameters.
        QTest::newRow("form, empty object") << false << QString() << QByteArray("{}") << QByteArray()
                                            << QByteArray("application/x-www-form-urlencoded");
        QTest::newRow("form, no parameters") << false << QString() << QByteArray() << QByteArray()
                                             << QByteArray("application/x-www-form-urlencoded");
        // A content type set by the caller replaces the header but not the encoding: the body is
        // still written as a form.
        QTest::newRow("form, other content type")
            << false << "text/xml" << QByteArray(R"({"a":1})") << QByteArray("a=1") << QByteArray("text/xml");
        QTest::newRow("form, other type, empty")
            << false << "text/xml" << QByteArray("{}") << QByteArray() << QByteArray("text/xml");
        QTest::newRow("json, empty object")
            << true << QString() << QByteArray("{}") << QByteArray("{}") << QByteArray("application/json");
        // Spaces between the parts are dropped, while the Chinese character and the slash go out
        // as they are and not as escapes.
        QTest::newRow("json, compact")
            << true << QString() << QByteArray(R"({ "a" : "中/x", "b" : [1, 2.5, true, null] })")
            << QByteArray(R"({"a":"中/x","b":[1,2.5,true,null]})") << QByteArray("application/json");
        QTest::newRow("json, array") << true << QString() << QByteArray("[1, 2]") << QByteArray("[1,2]")
                                     << QByteArray("application/json");
        QTest::newRow("json, standing type") << true << "text/plain" << QByteArray(R"({"a":1})")
                                             << QByteArray(R"({"a":1})") << QByteArray("text/plain");
        // Unlike the form encoder, the JSON encoder sends no content type when there are no
        // parameters.
        QTest::newRow("json, no parameters")
            << true << QString() << QByteArray() << QByteArray() << QByteArray();
    }
    void bodies() {
        QFETCH(bool, jsonEncoder);
        QFETCH(QString, standingContentType);
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        HttpClient client;
        if (jsonEncoder)
            client.setRequestEncoder(HttpRequestEncoder::json());
        if (!standingContentType.isEmpty())
            client.setStandingHeader("Content-Type", standingContentType);
        QVERIFY(send(client, "POST", server.url("/b"), parameters(json)).response);
        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/b");
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("Content-Type"), contentType);
        // Counting the headers catches a type sent twice, once by the client and once by the
        // encoder, which reading a single value could miss.
        QCOMPARE(request.headerCount("Content-Type"), contentType.isEmpty() ? 0 : 1);
    }

    void standingHeaders_data() {
        // Names and values alternate in one flat list and are set in that order, so a row can set
        // the same header twice.
        QTest::addColumn<QStringList>("namesAndValues");
        // The name used for the lookup may differ in case from sentName, which is the exact
        // spelling expected in the bytes sent.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("sentName");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("one header") << QStringList{"X-Client", "web"} << QByteArray("x-client")
                                    << QByteArray("X-Client") << QByteArray("web");
        QTest::newRow("same name replaces")
            << QStringList{"X-Client", "web", "X-Client", "app"} << QByteArray("X-Client")
            << QByteArray("X-Client") << QByteArray("app");
        // Names that differ in case alone are one header. The later call wins with both its value
        // and its spelling, so "x-client: app" is sent once.
        QTest::newRow("names differing in case")
            << QStringList{"X-Client", "web", "x-client", "app"} << QByteArray("X-Client")
            << QByteArray("x-client") << QByteArray("app");
        // A header that the client would send by itself gives way to the caller's, and keeps the
        // caller's spelling.
        QTest::newRow("standard header replaced")
            << QStringList{"user-agent", "probe/1"} << QByteArray("User-Agent") << QByteArray("user-agent")
            << QByteArray("probe/1");
        QTest::newRow("content type in two cases")
            << QStringList{"Content-Type", "text/xml", "content-type", "text/csv"}
            << QByteArray("Content-Type") << QByteArray("content-type") << QByteArray("text/csv");
    }
    void standingHeaders() {
        QFETCH(QStringList, namesAndValues);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, sentName);
        QFETCH(QByteArray, value);
        HttpClient client;
        // Steps over the pairs; the i + 1 in the test keeps a name without a value from reading
        // past the end.
        for (qsizetype i = 0; i + 1 < namesAndValues.size(); i += 2)
            client.setStandingHeader(namesAndValues.at(i), namesAndValues.at(i + 1));
        QVERIFY(send(client, "POST", server.url("/h"), parameters("{}")).response);
        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.headerCount(name), 1);
        QCOMPARE(request.header(name), value);
        // Checked in the raw bytes, with the line breaks on both sides, because a lookup by name
        // would not show how the name was spelled.
        QVERIFY(request.raw.contains("\r\n" + sentName + ": " + value + "\r\n"));
    }

    void standardHeadersOnTheWire() {
        DeviceProfile device = DeviceProfile::phone();
        device.preferredLanguages = {"zh-Hans-CN", "en-US"};
        // The special profile must be current before the client is made, as that is when the
        // client takes the languages for its headers.
        DeviceProfile::setCurrent(device);
        ApplicationFolders::setAppDir(LUMO_FIXTURES_DIR "/plist/app");
        HttpClient client;
        // Put back before anything is sent. The languages expected below can therefore come only
        // from the time the client was made, and later tests find the usual phone again.
        DeviceProfile::setCurrent(DeviceProfile::phone());
        QVERIFY(send(client, "GET", server.url("/s")).response);
        const RecordedRequest request = server.lastRequest();
        // The weight starts at 1 and falls by 0.1 with each language.
        QCOMPARE(request.header("Accept-Language"), "zh-Hans-CN;q=1, en-US;q=0.9");
        QCOMPARE(request.header("User-Agent"), "lumo-debug/1.2.3 (iPhone; iOS 16.0; Scale/2.00)");
    }

    void requestBuiltWhenSent() {
        HttpClient client;
        client.setStandingHeader("X-Step", "first");
        int outcomes = 0;
        // Takes arguments of whatever kind, so the same lambda serves as success and as failure
        // callback and counts one outcome for each request.
        const auto count = [&](auto &&...) { ++outcomes; };
        // Not waited for: the encoder and the header are changed while this request is under way,
        // and it must still carry "first".
        client.send("GET", server.url("/first"), {}, count, count);
        client.setRequestEncoder(HttpRequestEncoder::json());
        client.setStandingHeader("X-Step", "second");
        client.send("POST", server.url("/second"), parameters("{}"), count, count);
        QTRY_COMPARE(outcomes, 2);
        QVERIFY(server.requests().size() >= 2);
        // The two transfers may reach the server in either order, so the last two requests are
        // told apart by their target and not by their position.
        for (const RecordedRequest &request : server.requests().mid(server.requests().size() - 2))
            QCOMPARE(request.header("X-Step"), request.target == "/first" ? "first" : "second");
    }

    void acceptLanguage_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("header");
        QTest::newRow("one") << QStringList{"en"} << "en;q=1";
        // At most six languages are sent. The sixth, f, has the weight 1 - 5 × 0.1 = 0.5, and g
        // and h are dropped.
        QTest::newRow("eight, six sent") << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"}
                                         << "a;q=1, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5";
        QTest::newRow("none") << QStringList{} << "";
    }
    void acceptLanguage() {
        QFETCH(QStringList, languages);
        QFETCH(QString, header);
        QCOMPARE(HttpStandardHeaders::acceptLanguage(languages), header);
    }

    void userAgent_data() {
        QTest::addColumn<HttpApplicationIdentity>("application");
        QTest::addColumn<QString>("model");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("userAgent");
        // The four values are the name, the bundle identifier, the version and the build version.
        // The scale is written with two decimals, so 3.0 becomes 3.00.
        QTest::newRow("all values") << HttpApplicationIdentity{"Demo", "org.demo", "2.0", "7"} << "iPad"
                                    << 3.0 << "Demo/2.0 (iPad; iOS 16.0; Scale/3.00)";
        // Each missing value has its own stand-by: the bundle identifier for the name, and the
        // build version for the version.
        QTest::newRow("bundle identifier, build version")
            << HttpApplicationIdentity{"", "org.demo", "", "7"} << "iPhone" << 2.0
            << "org.demo/7 (iPhone; iOS 16.0; Scale/2.00)";
        // The header needs plain Latin letters, so the name is turned into its Latin reading
        // without tone marks, and an accented letter loses its accent.
        QTest::newRow("Chinese name")
            << HttpApplicationIdentity{"掌上办公", "org.demo", "1.0", "1"} << "iPhone" << 2.0
            << "zhang shang ban gong/1.0 (iPhone; iOS 16.0; Scale/2.00)";
        QTest::newRow("accented name") << HttpApplicationIdentity{"Café", "", "1.0", ""} << "iPhone" << 1.5
                                       << "Cafe/1.0 (iPhone; iOS 16.0; Scale/1.50)";
    }
    void userAgent() {
        QFETCH(HttpApplicationIdentity, application);
        QFETCH(QString, model);
        QFETCH(double, scale);
        QFETCH(QString, userAgent);
        // Just the model and the scale change, so the system version in the expected texts is the
        // one of the phone profile.
        DeviceProfile device = DeviceProfile::phone();
        device.model = model;
        device.scale = scale;
        QCOMPARE(HttpStandardHeaders::userAgent(application, device).value_or("(none)"), userAgent);
    }

    void userAgentNeedsAName() {
        // With neither a name nor a bundle identifier there is nothing to put before the slash, so
        // no header value is made at all.
        QVERIFY(!HttpStandardHeaders::userAgent({"", "", "1.0", "1"}, DeviceProfile::phone()));
    }

    void timeoutOfBuiltRequest_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("milliseconds");
        // The -1 is a mark for this test and is not passed on: setTimeout is not called for this
        // row, which shows the default of 60000 milliseconds.
        QTest::newRow("unset") << -1.0 << 60000;
        QTest::newRow("one second") << 1.0 << 1000;
        QTest::newRow("fraction") << 0.25 << 250;
        // Qt reads a transfer timeout of 0 as no limit at all, so the zero must not reach the
        // request; the default stays in force.
        QTest::newRow("zero keeps the default") << 0.0 << 60000;
    }
    void timeoutOfBuiltRequest() {
        QFETCH(double, seconds);
        QFETCH(int, milliseconds);
        HttpRequestEncoder encoder = HttpRequestEncoder::form();
        if (seconds >= 0)
            encoder.setTimeout(seconds);
        // Building alone is enough to read the timeout, so nothing is sent. The result holds
        // either a request or something else, and std::get throws if it is not the request.
        const auto built = encoder.build("GET", server.url("/t"), {});
        QCOMPARE(std::get<HttpBuiltRequest>(built).request.transferTimeout(), milliseconds);
    }

    void statusJudgement_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // empty for success
        // The markup and the control byte show that the body is handed over byte for byte.
        QTest::newRow("200") << 200 << QByteArray("<html><b>hi</b>\x01</html>") << QString();
        QTest::newRow("204") << 204 << QByteArray() << QString();
        // The last status that counts as success; 300 in the next row is the first that fails.
        QTest::newRow("299") << 299 << QByteArray("x") << QString();
        QTest::newRow("300") << 300 << QByteArray("choose") << "Request failed: multiple choices (300)";
        QTest::newRow("401") << 401 << QByteArray("who") << "Request failed: unauthorized (401)";
        QTest::newRow("403") << 403 << QByteArray("no") << "Request failed: forbidden (403)";
        QTest::newRow("404") << 404 << QByteArray("gone") << "Request failed: not found (404)";
        QTest::newRow("500") << 500 << QByteArray("oops") << "Request failed: internal server error (500)";
        // A status without a phrase of its own gets the general one for its class, with the number
        // still in brackets.
        QTest::newRow("599") << 599 << QByteArray() << "Request failed: server error (599)";
    }
    void statusJudgement() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server.respondAlways(RawHttpServer::response(status, body, {{"Content-Type", "text/html"}}));
        HttpClient client;
        const Outcome outcome = send(client, "GET", server.url("/status"));
        QVERIFY(outcome.onMainThread);
        // An empty message marks the rows that must succeed; they end here, and the checks on the
        // error below are for the others.
        if (message.isEmpty()) {
            QVERIFY(outcome.response);
            QCOMPARE(outcome.response->statusCode, status);
            QCOMPARE(outcome.body, body);
            return;
        }
        QVERIFY(outcome.error);
        const HttpError &error = *outcome.error;
        QCOMPARE(error.domain, HttpError::responseDomain);
        QCOMPARE(error.code, -1011);
        QCOMPARE(error.message, message);
        // A refused status still carries the response and the body, so that a caller can read what
        // the server said about it.
        QVERIFY(error.response);
        QCOMPARE(error.response->statusCode, status);
        QCOMPARE(error.body.value_or(QByteArray()), body);
        QCOMPARE(error.failingUrl.toString(), server.url("/status"));
        const QString description = error.fullDescription();
        for (const QString &part :
             {HttpError::responseDomain, QString("Code=-1011"), message, server.url("/status")})
            QVERIFY2(description.contains(part), qPrintable(description));
    }

    // Qt's network access has a step of its own for a 401 that asks for a login. With no login to
    // offer, the answer must still arrive as an ordinary failed status with its body, and no login
    // may be sent.
    void unauthorizedWithChallengeReachesJudgement() {
        server.respondAlways(
            RawHttpServer::response(401, "login first", {{"WWW-Authenticate", "Basic realm=\"lumo\""}}));
        HttpClient client;
        const Outcome outcome = send(client, "GET", server.url("/secret"));
        QVERIFY(outcome.error && outcome.error->response);
        QCOMPARE(outcome.error->response->statusCode, 401);
        QCOMPARE(outcome.error->body.value_or(""), "login first");
        QVERIFY(!server.lastRequest().hasHeader("Authorization"));
    }

    void contentTypeRule_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        // The code of the error wrapped inside the outer one; 0 stands for no such error, as it
        // does in the code column.
        QTest::addColumn<int>("underlyingCode");
        // The charset after the semicolon is not part of the comparison, so the type counts as
        // application/json.
        QTest::newRow("accepted type")
            << 200 << QByteArray("application/json; charset=utf-8") << QByteArray("{}") << 0 << 0;
        QTest::newRow("other type") << 200 << QByteArray("text/csv") << QByteArray("a,b") << -1016 << 0;
        // The type is not judged when there is no body, so a response of a type that is not
        // accepted passes here.
        QTest::newRow("other type, empty body") << 200 << QByteArray("text/csv") << QByteArray() << 0 << 0;
        // When both checks fail, the status gives the outer error, -1011, and the type error -1016
        // is kept beneath it.
        QTest::newRow("bad status and type")
            << 500 << QByteArray("text/csv") << QByteArray("a") << -1011 << -1016;
    }
    void contentTypeRule() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(int, underlyingCode);
        server.respondAlways(RawHttpServer::response(status, body, {{"Content-Type", contentType}}));
        HttpClient client;
        // Accepts the statuses 200 to 299 and these two types. Clients in the other tests keep
        // their default rule, under which text/html passes.
        client.setResponseRule({200, 299, QStringList{"text/plain", "application/json"}});
        const Outcome outcome = send(client, "GET", server.url("/typed"));
        QCOMPARE(outcome.error ? outcome.error->code : 0, code);
        QCOMPARE(outcome.error && outcome.error->underlying ? outcome.error->underlying->code : 0,
                 underlyingCode);
        if (code == -1016)
            QCOMPARE(outcome.error->message, "Request failed: unacceptable content-type: text/csv");
    }

    // Failures of the transfer itself: no response, the URL loading domain, the code of what happened.
    void transferFailures_data() {
        QTest::addColumn<bool>("silentServer"); // else a port nobody listens on
        QTest::addColumn<int>("code");
        QTest::newRow("the time limit ends a silent transfer") << true << int(HttpError::TimedOut);
        QTest::newRow("a port nobody listens on") << false << int(HttpError::CannotConnectToHost);
    }
    void transferFailures() {
        QFETCH(bool, silentServer);
        QFETCH(int, code);
        QString location = server.url("/silent");
        server.respondAlways(RawHttpServer::noAnswer());
        // Listening without naming a port lets the system pick a free one. The listener is gone at
        // the end of this block, which leaves a port that was just free and where a connection is
        // refused.
        if (!silentServer) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            location = QString("http://127.0.0.1:%1/").arg(closed.serverPort());
        }
        HttpClient client;
        // 0.3 seconds is far below the 10 seconds that send() waits, so it is the client's own
        // limit that ends the transfer.
        if (silentServer)
            client.setTimeout(0.3);
        const Outcome outcome = send(client, "GET", location);
        QVERIFY(outcome.onMainThread);
        QVERIFY(outcome.error);
        // Without a response, callers can tell a failed transfer from a refused status, which does
        // carry one.
        QVERIFY(!outcome.error->response);
        QCOMPARE(outcome.error->domain, HttpError::urlLoadingDomain);
        QCOMPARE(outcome.error->code, code);
    }

    void refusedBeforeSending_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("headerValue");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("code");
        QTest::newRow("not a location") << "not a url"
                                        << "v" << QByteArray("{}") << int(HttpError::BadUrl);
        QTest::newRow("file location") << "file:///etc/passwd"
                                       << "v" << QByteArray("{}") << int(HttpError::UnsupportedUrl);
        // A line break in a value would end the header and start another one, so the whole request
        // is refused and the value is not shortened or repaired.
        QTest::newRow("line break in header")
            << server.url("/x") << "v\r\nX-Evil: 1" << QByteArray("{}") << int(HttpError::InvalidHeader);
        // The form encoder has no name to give the items of a list at the top, though it takes a
        // bare text there.
        QTest::newRow("top-level array")
            << server.url("/x") << "v" << QByteArray("[1]") << int(HttpError::UnwritableParameters);
    }
    void refusedBeforeSending() {
        QFETCH(QString, location);
        QFETCH(QString, headerValue);
        QFETCH(QByteArray, json);
        QFETCH(int, code);
        // The server also counts requests of earlier tests, so what matters is that this number
        // does not change.
        const qsizetype before = server.requests().size();
        HttpClient client;
        client.setStandingHeader("X-Value", headerValue);
        const Outcome outcome = send(client, "POST", location, parameters(json));
        QVERIFY(outcome.error);
        // Even an error found at once is reported after send() has returned, so a caller never has
        // its callback run in the middle of its own call.
        QVERIFY(outcome.afterSendReturned);
        QCOMPARE(outcome.error->code, code);
        QCOMPARE(server.requests().size(), before);
    }

    void jsonEncoderRefusesScalar() {
        HttpClient client;
        client.setRequestEncoder(HttpRequestEncoder::json());
        // The body must be an object or an array at the top, so the bare number 3 is refused
        // before it is sent.
        const Outcome outcome = send(client, "POST", server.url("/x"), parameters("3"));
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->code, int(HttpError::UnwritableParameters));
    }

    void redirectFollowed() {
        // The responder needs the server's own address for the Location header, and it answers by
        // target, so the second request gets a different reply from the first.
        server.setResponder([this](const RecordedRequest &request) {
            if (request.target == "/start")
                return RawHttpServer::response(302, {}, {{"Location", server.url("/final").toLatin1()}});
            return RawHttpServer::response(200, "arrived");
        });
        HttpClient client;
        const Outcome outcome = send(client, "GET", server.url("/start"));
        QVERIFY(outcome.response);
        QCOMPARE(outcome.body, "arrived");
        // The response names the address it finally came from and not the one first asked for.
        QCOMPARE(outcome.response->url.toString(), server.url("/final"));
        QCOMPARE(server.lastRequest().target, "/final");
    }

    void tlsCertificates_data() {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("trusted, right host") << "issued for 127.0.0.1" << true;
        // The self-signed certificate names the right host but no trusted authority; the one in
        // the next row has the authority but names another host. Each fails on a single point.
        QTest::newRow("self-signed") << "self-signed" << false;
        QTest::newRow("trusted, other host") << "issued for other.example.test" << false;
    }
    void tlsCertificates() {
        QFETCH(QString, certificate);
        QFETCH(bool, accepted);
        if (!certificates.isValid())
            QSKIP("openssl could not make certificates");
        // The test authority is added to the defaults of the whole process before the client is
        // made. Without it the certificate for the right host would be refused as well.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(certificates.authority());
        QSslConfiguration::setDefaultConfiguration(configuration);
        const auto identity = certificate == "self-signed" ? certificates.selfSigned("127.0.0.1")
                              : certificate == "issued for 127.0.0.1"
                                  ? certificates.issue("127.0.0.1")
                                  : certificates.issue("other.example.test");
        QVERIFY(identity);
        // A server of its own, since the shared one speaks plain HTTP. The answer set in init()
        // does not apply to it, so the "ok" below is what it sends by default.
        RawHttpServer tlsServer;
        tlsServer.useTls(*identity);
        QVERIFY(tlsServer.listen());
        HttpClient client;
        const Outcome outcome = send(client, "GET", tlsServer.url("/tls"));
        QCOMPARE(outcome.response.has_value(), accepted);
        if (accepted) {
            QCOMPARE(outcome.body, "ok");
            return;
        }
        QVERIFY(outcome.error && !outcome.error->response);
        QCOMPARE(outcome.error->code, int(HttpError::ServerCertificateUntrusted));
        // The connection has to end during the TLS handshake, before any part of the request goes
        // out.
        QVERIFY(tlsServer.requests().isEmpty());
    }

    void cookiesKeptForTheHost() {
        HttpCookieJar *jar = HttpNetwork::cookieJar();
        // The spy has to be in place before the request, or the signal for the first cookie would
        // be missed.
        QSignalSpy gained(jar, &HttpCookieJar::cookieGained);
        server.respondAlways(RawHttpServer::response(200, "ok", {{"Set-Cookie", "session=abc; Path=/"}}));
        HttpClient client;
        QVERIFY(send(client, "GET", server.url("/login")).response);
        QCOMPARE(gained.size(), 1);
        QCOMPARE(gained.at(0).at(0).value<QNetworkCookie>().name(), "session");

        QNetworkCookie outside("theme", "dark");
        outside.setDomain("127.0.0.1");
        outside.setPath("/");
        // A cookie handed to the jar from outside is stored without the signal, so the count stays
        // at the one cookie that the server set.
        jar->adoptCookie(outside);
        QCOMPARE(gained.size(), 1);
        // Replaces the answer that sets a cookie, so the second request can show only what the jar
        // already held.
        server.respondAlways(RawHttpServer::response(200, "ok"));
        QVERIFY(send(client, "GET", server.url("/page")).response);
        // Both cookies have to arrive in the same header, the one from the server and the adopted
        // one, in either order.
        const QByteArray cookies = server.lastRequest().header("Cookie");
        QVERIFY2(cookies.contains("session=abc") && cookies.contains("theme=dark"), cookies.constData());
    }

private:
    RawHttpServer server;
    TestCertificates certificates;
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_httpclient.moc"
