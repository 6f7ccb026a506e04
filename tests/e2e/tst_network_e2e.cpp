// The network plugins through the real bridge: a page calls HttpRequest.ajax and SSO.login, and
// servers on 127.0.0.1 check the bytes of each request.
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "../support/net/RawHttpServer.h"
#include "core/JsonText.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/NotificationCenter.h"
#include "core/PluginRegistry.h"
#include "platform/http/HttpNetwork.h"
#include "platform/storage/ApplicationFolders.h"
#include "plugins/network/CDVSSOPlugin.h"
#include "plugins/network/HttpRequestPlugin.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <algorithm>

namespace {

// Each test loads a fixture page in the web engine, and calls sent through it are judged by the
// answer the page receives, by the request a local server recorded, and by side effects such as
// log lines, cookies and expiry notifications. One server and one copied application serve the
// whole run, while the page harness is rebuilt around each test row. Tests therefore set the
// server's reply first when the default will not do, then make the call, then look at the last
// recorded request. Where nothing may be sent, they compare the number of recorded requests before
// and after.
const QString clientSecretSetting = QStringLiteral("secret-from-settings");

// A value that cannot be written as JSON becomes an empty string.
QString json(const QVariant &value) {
    return JsonText::write(value).value_or(QString());
}

// The fixture application with settings that point the sign-on plugin at the test server.
bool writeApplication(const QString &dir, const QString &ssoServerUrl) {
    // The path must have no trailing slash, because the part cut off each file name below has to
    // start with one: source /f/app and file /f/app/www/a.js give dir + /www/a.js.
    const QString source = TestApplication::fixtureAppDir();
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = dir + file.mid(source.size());
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite, so a file already at the target has to go first. One
        // failed copy ends the function with false.
        QFile::remove(target);
        if (!QFile::copy(file, target))
            return false;
    }
    QFile container(dir + "/container.xml");
    if (!container.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(container.readAll());
    container.close();
    // The fixture's own SsoServerUrl entry goes, together with the white space before it, so that
    // it cannot compete with the one inserted below.
    text.replace(QRegularExpression(R"(\s*<setting name="SsoServerUrl"[^>]*/>)"), QString());
    // The settings are placed in front of the start-page element, so the fixture must contain one;
    // without it neither setting would be written. The two-value form of arg fills both places in
    // one pass, so a percent sign in the first value is not taken for a place marker.
    text.replace("<start-page", QStringLiteral("<setting name=\"SsoClientSecret\" value=\"%1\"/>\n  "
                                               "<setting name=\"SsoServerUrl\" value=\"%2\"/>\n  <start-page")
                                    .arg(clientSecretSetting, ssoServerUrl));
    if (!container.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    container.write(text.toUtf8());
    return true;
}

} // namespace

class NetworkE2eTest : public QObject {
    Q_OBJECT
    RawHttpServer server_;
    QTemporaryDir appDir_;
    // Declared after the server and the application folder, so it is destroyed before them. It is
    // null until init and again after cleanup, so helpers that go through page() work only inside
    // test functions.
    std::unique_ptr<PageHarness> harness_;
    // Raised by the observer that initTestCase registers and set back to zero by init, so that a
    // test counts just its own notifications.
    int expiredNotifications_ = 0;

    LumoViewController *page() const { return harness_->currentPage(); }

    // ajax(url, parameters, method, unused, content type, headers, timeout) from the page.
    QVariantMap ajax(const QVariantList &arguments, int timeoutMs = 5000) {
        // timeoutMs is given to the harness and is separate from the request timeout, which
        // travels to the plugin as the last element of the arguments.
        return harness_->call(page(), "HttpRequest", "ajax", json(arguments), timeoutMs);
    }
    // Fills the seven places of the call in order, with an invalid QVariant in the unused fourth.
    // The timeout is a QVariant so that tests can also pass fractions and text.
    QVariantMap ajax(const QString &path, const QVariant &parameters, const QString &method,
                     const QString &contentType = QString(), const QVariantMap &headers = {},
                     const QVariant &timeout = 5000) {
        return ajax({server_.url(path), parameters, method, QVariant(), contentType, headers, timeout});
    }
    // {"code", "returnValue"} of an ajax answer.
    static QVariantMap answerOf(const QVariantMap &outcome) {
        // The answer is JSON text inside the message, so it takes a second read. Text that cannot
        // be read gives an empty map, and the comparisons on its members then fail.
        return JsonText::read(outcome.value("message").toString()).value_or(QVariant()).toMap();
    }
    // The object is wrapped in a list because calls take an array of arguments and login expects
    // its object at position 0.
    QVariantMap login(const QVariantMap &argument) {
        return harness_->call(page(), "SSO", "login", json(QVariantList{argument}));
    }
    // qobject_cast gives null when the plugin is of another type, so the caller checks the result
    // before using it.
    HttpRequestPlugin *httpPlugin() const {
        return qobject_cast<HttpRequestPlugin *>(page()->pluginForService("HttpRequest"));
    }

private slots:
    // The order matters: the server must be listening before its address is written into
    // container.xml, and the application folder must be set before init creates the first harness.
    void initTestCase() {
        QVERIFY(server_.listen());
        QVERIFY(writeApplication(appDir_.path(), server_.url("/sso")));
        ApplicationFolders::setAppDir(appDir_.path());
        // The callback captures this and stays registered across the tests, so cleanupTestCase has
        // to remove it before the object goes away.
        NotificationCenter::defaultCenter().addObserver(
            this, HttpRequestPlugin::tokenExpiredNotification,
            [this](const Notification &) { ++expiredNotifications_; });
    }
    void cleanupTestCase() { NotificationCenter::defaultCenter().removeObserver(this); }
    // Qt Test runs init and cleanup around each data row, not just around each function, so every
    // row gets a new harness. The server lives on, and its reply is set back here because many
    // tests replace it.
    void init() {
        server_.respondAlways(RawHttpServer::response(200, "ok", {{"Content-Type", "text/plain"}}));
        expiredNotifications_ = 0;
        harness_ = std::make_unique<PageHarness>();
        QVERIFY(harness_->waitForDocument(page(), "/index.html"));
    }
    void cleanup() { harness_.reset(); }

    // The method is matched without regard to case and sent in capitals, so Get goes out as GET.
    // PUT, DELETE and an empty text are refused.
    void ajaxMethods_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("sent"); // empty: refused without a request
        QTest::newRow("get") << "get" << QByteArray("GET");
        QTest::newRow("Get") << "Get" << QByteArray("GET");
        QTest::newRow("GET") << "GET" << QByteArray("GET");
        QTest::newRow("post") << "post" << QByteArray("POST");
        QTest::newRow("PUT") << "PUT" << QByteArray();
        QTest::newRow("DELETE") << "DELETE" << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
    }
    void ajaxMethods() {
        QFETCH(QString, method);
        QFETCH(QByteArray, sent);
        const qsizetype before = server_.requests().size();
        const QVariantMap outcome = ajax("/m", QVariantMap{{"a", 1}}, method);
        QVERIFY(outcome.value("done").toBool());
        // A refusal must come before anything is sent, so the count of recorded requests has to
        // stay the same as well.
        if (sent.isEmpty()) {
            QCOMPARE(outcome.value("kind").toString(), "error");
            QCOMPARE(outcome.value("message").toString(), "invalid http method!");
            QCOMPARE(server_.requests().size(), before);
            return;
        }
        QCOMPARE(outcome.value("kind").toString(), "success");
        QCOMPARE(server_.lastRequest().method, sent);
    }

    void ajaxContentTypes_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QVariantMap>("headers");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("sentType"); // empty: no Content-Type header
        // A form GET puts its parameters in the query and has no body, yet it still sends the form
        // content type.
        QTest::newRow("form GET") << "get"
                                  << "" << QVariantMap() << QByteArray("/c?name=a%20b&page=2") << QByteArray()
                                  << QByteArray("application/x-www-form-urlencoded");
        QTest::newRow("form POST") << "post"
                                   << "" << QVariantMap() << QByteArray("/c")
                                   << QByteArray("name=a%20b&page=2")
                                   << QByteArray("application/x-www-form-urlencoded");
        QTest::newRow("JSON POST") << "post"
                                   << "application/json" << QVariantMap() << QByteArray("/c")
                                   << QByteArray(R"({"name":"a b","page":2})")
                                   << QByteArray("application/json");
        // For a GET the JSON type leaves the query as in the form row, but no Content-Type header
        // goes out at all.
        QTest::newRow("JSON GET") << "get"
                                  << "application/json" << QVariantMap() << QByteArray("/c?name=a%20b&page=2")
                                  << QByteArray() << QByteArray();
        // The exact text application/json selects a JSON body. With a charset added, the body is
        // form-encoded while the header still carries the text as given.
        QTest::newRow("JSON with charset is form")
            << "post"
            << "application/json; charset=utf-8" << QVariantMap() << QByteArray("/c")
            << QByteArray("name=a%20b&page=2") << QByteArray("application/json; charset=utf-8");
        QTest::newRow("text/xml POST") << "post"
                                       << "text/xml" << QVariantMap() << QByteArray("/c")
                                       << QByteArray("name=a%20b&page=2") << QByteArray("text/xml");
        // The content type argument is empty here, so the page's header takes the place of the
        // form default. The body stays form-encoded.
        QTest::newRow("Content-Type header wins")
            << "post"
            << "" << QVariantMap{{"Content-Type", "text/plain"}} << QByteArray("/c")
            << QByteArray("name=a%20b&page=2") << QByteArray("text/plain");
    }
    void ajaxContentTypes() {
        QFETCH(QString, method);
        QFETCH(QString, contentType);
        QFETCH(QVariantMap, headers);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, sentType);
        // QVariantMap keeps its keys sorted, which is why the expected bytes have name before page
        // although page is given first: name=a%20b&page=2. The space is expected as %20, not as a
        // plus sign.
        const QVariantMap parameters{{"page", 2}, {"name", "a b"}};
        QCOMPARE(ajax("/c", parameters, method, contentType, headers).value("kind").toString(), "success");
        const RecordedRequest request = server_.lastRequest();
        QCOMPARE(request.target, target);
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("Content-Type"), sentType);
        // The count is checked too, because a default sent beside the page's own header would make
        // two.
        QCOMPARE(request.headerCount("Content-Type"), sentType.isEmpty() ? 0 : 1);
    }

    void ajaxHeaders() {
        QVERIFY(ajax("/h", QVariantMap(), "post", "", {{"X-Client", "web"}}).value("done").toBool());
        const RecordedRequest request = server_.lastRequest();
        QCOMPARE(request.header("X-Client"), "web");
        // Searching the raw bytes checks the exact spelling of the name, the separator and the
        // line ending.
        QVERIFY(request.raw.contains("\r\nX-Client: web\r\n"));
        QVERIFY(request.header("User-Agent").startsWith("lumo-tests/"));
        QVERIFY(!request.header("Accept-Language").isEmpty());
        // Nothing of this request stays for the next one.
        QVERIFY(ajax("/h", QVariantMap(), "post", "", {}).value("done").toBool());
        QVERIFY(!server_.lastRequest().hasHeader("X-Client"));
    }

    // A token counts when it is text and not empty; it then replaces an Authorization header from
    // the page, also one written in lower case. A missing entry, an empty text and the number 42
    // add no header, and without an entry the page's own header goes out unchanged.
    void ajaxAccessToken_data() {
        QTest::addColumn<QVariant>("token"); // invalid: no entry
        QTest::addColumn<QVariantMap>("headers");
        QTest::addColumn<QByteArray>("authorization"); // empty: none sent
        QTest::newRow("token") << QVariant("t0k") << QVariantMap() << QByteArray("Bearer t0k");
        QTest::newRow("page header replaced")
            << QVariant("t0k") << QVariantMap{{"Authorization", "Basic x"}} << QByteArray("Bearer t0k");
        QTest::newRow("lower-case page header replaced")
            << QVariant("t0k") << QVariantMap{{"authorization", "Basic x"}} << QByteArray("Bearer t0k");
        QTest::newRow("no entry") << QVariant() << QVariantMap() << QByteArray();
        QTest::newRow("empty text") << QVariant("") << QVariantMap() << QByteArray();
        QTest::newRow("a number") << QVariant(42) << QVariantMap() << QByteArray();
        QTest::newRow("no token, page header")
            << QVariant() << QVariantMap{{"Authorization", "Basic x"}} << QByteArray("Basic x");
    }
    void ajaxAccessToken() {
        QFETCH(QVariant, token);
        QFETCH(QVariantMap, headers);
        QFETCH(QByteArray, authorization);
        // The token has to be stored before the call, since this very request is expected to carry
        // it. An invalid value marks the rows without an entry and inserts nothing.
        if (token.isValid())
            harness_->core()->globalVariable().insert(LumoCoreViewController::accessTokenKey, token);
        QVERIFY(ajax("/t", QVariantMap(), "get", "", headers).value("done").toBool());
        const RecordedRequest request = server_.lastRequest();
        // HTTP header names ignore case, so a lower-case header left beside the token would be a
        // second one of the same name.
        QCOMPARE(request.headerCount("Authorization"), authorization.isEmpty() ? 0 : 1);
        QCOMPARE(request.header("Authorization"), authorization);
    }

    // The value is cut down to whole seconds: 1500 gives 1 s, set as 1000, and 2999.9 gives 2 s. A
    // result of zero or less falls back to 60000, as for 999 and -3000. Text is read by its
    // leading number, so " +2500ms" is 2500 and then 2 s, and text without a number also gets the
    // default.
    void ajaxTimeoutReading_data() {
        QTest::addColumn<QVariant>("timeout");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("1000") << QVariant(1000) << 1000;
        QTest::newRow("1500") << QVariant(1500) << 1000;
        QTest::newRow("2999.9") << QVariant(2999.9) << 2000;
        QTest::newRow("999 is 0 s, the default") << QVariant(999) << 60000;
        QTest::newRow("text") << QVariant(" +2500ms") << 2000;
        QTest::newRow("negative text") << QVariant("-3000") << 60000;
        QTest::newRow("text without digits") << QVariant("soon") << 60000;
    }
    void ajaxTimeoutReading() {
        QFETCH(QVariant, timeout);
        QFETCH(int, milliseconds);
        QVERIFY(ajax("/t", QVariantMap(), "get", "", {}, timeout).value("done").toBool());
        HttpRequestPlugin *plugin = httpPlugin();
        QVERIFY(plugin);
        // The ajax call leaves its timeout on the plugin's encoder, so building a further request,
        // which is not sent, shows what was applied. std::get throws if build returned something
        // other than a request.
        const auto built = plugin->httpManager()->requestEncoder().build("GET", server_.url("/"), {});
        QCOMPARE(std::get<HttpBuiltRequest>(built).request.transferTimeout(), milliseconds);
    }

    // The rows sit on the edges of the success range: 299 still succeeds and 300 already fails.
    // Among the failures here, 401 alone raises the expiry notification.
    void ajaxStatuses_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("returnValue"); // the whole text on success, a part of it on failure
        QTest::addColumn<int>("notifications");
        QTest::newRow("200") << 200 << QByteArray("ok") << "success"
                             << "ok" << 0;
        QTest::newRow("200 HTML") << 200 << QByteArray("<p>中文</p>") << "success"
                                  << "<p>中文</p>" << 0;
        QTest::newRow("204") << 204 << QByteArray() << "success"
                             << "" << 0;
        QTest::newRow("299") << 299 << QByteArray("edge") << "success"
                             << "edge" << 0;
        QTest::newRow("300") << 300 << QByteArray("x") << "error"
                             << "Request failed: multiple choices (300)" << 0;
        QTest::newRow("401") << 401 << QByteArray("x") << "error"
                             << "Request failed: unauthorized (401)" << 1;
        QTest::newRow("403") << 403 << QByteArray("x") << "error"
                             << "Request failed: forbidden (403)" << 0;
        QTest::newRow("404") << 404 << QByteArray("x") << "error"
                             << "Request failed: not found (404)" << 0;
        QTest::newRow("500") << 500 << QByteArray("x") << "error"
                             << "Request failed: internal server error (500)" << 0;
    }
    void ajaxStatuses() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        QFETCH(QString, returnValue);
        QFETCH(int, notifications);
        server_.respondAlways(RawHttpServer::response(status, body, {{"Content-Type", "text/html"}}));
        const QVariantMap outcome = ajax("/s", QVariantMap(), "get");
        QCOMPARE(outcome.value("kind").toString(), kind);
        QCOMPARE(outcome.value("type").toString(), "string");
        const QVariantMap answer = answerOf(outcome);
        // Success and failure have the same two members. The code is compared as text, so the
        // check does not depend on whether it is a number or a string in the JSON.
        QCOMPARE(answer.size(), 2);
        QCOMPARE(answer.value("code").toString(), QString::number(status));
        if (kind == "success") {
            QCOMPARE(answer.value("returnValue").toString(), returnValue);
            QVERIFY(harness_->logContains(QString("回调数据:")));
        } else {
            QVERIFY(answer.value("returnValue").toString().contains(returnValue));
            QVERIFY(harness_->logContains(QString("错误信息:")));
        }
        QCOMPARE(expiredNotifications_, notifications);
    }

    void expiryReachesARegisteredReceiver() {
        if (!PluginRegistry::instance().contains("NativeBroadCast"))
            QSKIP("the broadcast plugin is not built yet");
        // The callback is in place before the receiver is registered, and the registration goes
        // out before the failing request, so the notification has somewhere to go. Each delivery
        // is stored as a pair of the callback's arguments, which lets the test wait for exactly
        // one and read its name from heard[0][0].
        harness_->run(page(), "window.heard = []; window.nativeCallback = (n, d) => heard.push([n, d]);"
                              "lumo.exec('BroadCast', 'registerReceiver', ['zkAppAccessTokenExpired']);");
        server_.respondAlways(RawHttpServer::response(401, "expired"));
        QCOMPARE(ajax("/s", QVariantMap(), "get").value("kind").toString(), "error");
        QVERIFY(harness_->waitFor(page(), "heard.length === 1"));
        QCOMPARE(harness_->run(page(), "heard[0][0]").toString(), "zkAppAccessTokenExpired");
    }

    // A transfer that fails answers code "0" and the error's description.
    void ajaxTransferFailures_data() {
        QTest::addColumn<bool>("silentServer"); // else a port nobody listens on
        QTest::addColumn<QString>("returnValue");
        QTest::newRow("the time limit ends a silent request") << true << "^Error Domain=.*timed out";
        QTest::newRow("a port nobody listens on") << false << "^Error Domain=";
    }
    void ajaxTransferFailures() {
        QFETCH(bool, silentServer);
        QFETCH(QString, returnValue);
        server_.respondAlways(RawHttpServer::noAnswer());
        QString url = server_.url("/silent");
        if (!silentServer) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            url = QString("http://127.0.0.1:%1/").arg(closed.serverPort());
        }
        const QVariantMap outcome = ajax({url, QVariantMap(), "get", QVariant(), "", QVariantMap(), 1000});
        QCOMPARE(outcome.value("kind").toString(), "error");
        QCOMPARE(answerOf(outcome).value("code").toString(), "0");
        const QString text = answerOf(outcome).value("returnValue").toString();
        QVERIFY2(QRegularExpression(returnValue, QRegularExpression::DotMatchesEverythingOption)
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
    }

    // Each row breaks one thing, so the message can be tied to it. Positions in the messages count
    // from zero: headers is sixth in the list and is reported as argument 5. Raw JSON text is used
    // because it can hold short lists and wrong types directly.
    void ajaxBadArguments_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("too few") << R"(["http://127.0.0.1:1/", {}, "get"])"
                                 << "expected 7 arguments";
        QTest::newRow("url not text") << R"([1, {}, "get", null, "", {}, 1000])"
                                      << "url (argument 0)";
        QTest::newRow("headers not object") << R"(["http://127.0.0.1:1/", {}, "get", null, "", [], 1000])"
                                            << "headers (argument 5)";
        QTest::newRow("header value not text")
            << R"(["http://127.0.0.1:1/", {}, "get", null, "", {"a": 1}, 1000])"
            << "header 'a'";
        QTest::newRow("timeout not number") << R"(["http://127.0.0.1:1/", {}, "get", null, "", {}, true])"
                                            << "timeout (argument 6)";
        QTest::newRow("not a location") << R"(["no url", {}, "get", null, "", {}, 1000])"
                                        << "bad URL";
    }
    void ajaxBadArguments() {
        QFETCH(QString, arguments);
        QFETCH(QString, message);
        const QVariantMap outcome = harness_->call(page(), "HttpRequest", "ajax", arguments);
        QCOMPARE(outcome.value("kind").toString(), "error");
        QVERIFY2(outcome.value("message").toString().contains(message),
                 qPrintable(outcome.value("message").toString()));
    }

    void cookiesSharedBothWays() {
        // The fixture's pages, served by the test server under /www/.
        server_.setResponder([](const RecordedRequest &request) {
            // Targets under /set hand out the cookie, those under /www/ serve fixture files, and
            // anything else gets a plain ok, which covers the /after call at the end.
            if (request.target.startsWith("/set"))
                return RawHttpServer::response(200, "set", {{"Set-Cookie", "fromAjax=1; Path=/"}});
            if (!request.target.startsWith("/www/"))
                return RawHttpServer::response(200, "ok");
            // The query is dropped before the file is looked up, so /www/index.html?served opens
            // www/index.html in the fixture application.
            QFile file(TestApplication::fixturePath("app") +
                       QString::fromUtf8(request.target.split('?').first()));
            if (!file.open(QIODevice::ReadOnly))
                return RawHttpServer::response(404);
            const QByteArray type =
                request.target.endsWith(".js") ? "text/javascript" : "text/html; charset=utf-8";
            return RawHttpServer::response(200, file.readAll(), {{"Content-Type", type}});
        });
        // Two cookie stores are involved, the engine's profile here and HttpNetwork::cookieJar
        // further down. The test follows one cookie in each direction.
        QWebEngineCookieStore *store = QQuickWebEngineProfile::defaultProfile()->cookieStore();
        // The spy has to exist before the request is made, or the signal for the new cookie could
        // pass unseen.
        QSignalSpy storeGained(store, &QWebEngineCookieStore::cookieAdded);
        QCOMPARE(ajax("/set", QVariantMap(), "get").value("kind").toString(), "success");
        // The test must not load the page until the engine's store has the cookie, or the first
        // page request could go out without it.
        QVERIFY(QTest::qWaitFor([&] {
            return std::any_of(storeGained.begin(), storeGained.end(), [](const QList<QVariant> &arguments) {
                return arguments.at(0).value<QNetworkCookie>().name() == "fromAjax";
            });
        }));
        // A page's own request to that host carries the cookie the plugin's response set.
        page()->loadUrl(QUrl(server_.url("/www/index.html?served")));
        // The query sets this location apart from the page that init loaded, whose path also ends
        // in index.html.
        QVERIFY(harness_->waitForDocument(page(), "/www/index.html?served"));
        // Waits for a function that the page's scripts define, so that they have run before the
        // page is used again.
        QVERIFY(harness_->waitFor(page(), "typeof window.call === 'function'"));
        // The server's list also holds requests from other calls, so the filter keeps the ones
        // under /www/. The document and whatever else it fetched from there must each carry the
        // cookie, not just the first request.
        for (const RecordedRequest &request : server_.requests())
            if (request.target.startsWith("/www/"))
                QVERIFY2(request.header("Cookie").contains("fromAjax=1"), request.target.constData());
        // A cookie the page sets is sent with the plugin's next request.
        harness_->run(page(), "document.cookie = 'fromPage=2; path=/'");
        // The page's cookie may take a moment to reach the plugin's jar, so the test polls for it
        // before sending the request that has to carry it.
        QVERIFY(QTest::qWaitFor([] {
            for (const QNetworkCookie &cookie : HttpNetwork::cookieJar()->cookies())
                if (cookie.name() == "fromPage")
                    return true;
            return false;
        }));
        QCOMPARE(ajax("/after", QVariantMap(), "get").value("kind").toString(), "success");
        QVERIFY(server_.lastRequest().header("Cookie").contains("fromPage=2"));
    }

    void loginRequest() {
        const QVariantMap outcome = login({{"username", "li lei"},
                                           {"password", "p&ss=wörd"},
                                           {"clientId", "app-7"},
                                           {"clientSecret", "given-secret"},
                                           {"ssoServerUrl", server_.url("/auth")}});
        QCOMPARE(outcome.value("kind").toString(), "success");
        const RecordedRequest request = server_.lastRequest();
        QCOMPARE(request.method, "GET");
        // The whole target is compared, which fixes the order of the parameters by name as well as
        // their encoding: p&ss=wörd becomes p%26ss%3Dw%C3%B6rd, so the & and = in the password
        // cannot split the query. The /v2 is added to the given address.
        QCOMPARE(request.target, "/auth/v2?credential_type=password&openid.ex.client_id=app-7"
                                 "&openid.ex.client_secret=given-secret&openid.ex.get_oauth_access_token=y"
                                 "&openid.ex.get_service_ticket=y&openid.ex.get_spec_secret=y"
                                 "&openid.mode=checkid_setup&password=p%26ss%3Dw%C3%B6rd&username=li%20lei");
        QCOMPARE(request.header("X-Requested-With"), "XMLHttpRequest");
        // Everything travels in the query, and unlike a form GET through ajax, the request has no
        // content type.
        QVERIFY(!request.hasHeader("Content-Type"));
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(request.body.isEmpty());
    }

    // A missing member and an empty text are treated alike. The address and the secret then come
    // from the settings that writeApplication put in, so /sso is requested as /sso/v2, and the
    // client id is ClientId.
    void loginDefaults_data() {
        QTest::addColumn<QVariantMap>("members");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("clientId");
        QTest::addColumn<QByteArray>("clientSecret");
        const QVariantMap user{{"username", "u"}, {"password", "p"}};
        QTest::newRow("nothing given")
            << user << QByteArray("/sso/v2") << QByteArray("ClientId") << clientSecretSetting.toUtf8();
        QVariantMap empty = user;
        empty.insert({{"clientId", ""}, {"clientSecret", ""}, {"ssoServerUrl", ""}});
        QTest::newRow("empty texts") << empty << QByteArray("/sso/v2") << QByteArray("ClientId")
                                     << clientSecretSetting.toUtf8();
        // The /v2 is joined on without tidying the address, so /base/ leads to /base//v2.
        QVariantMap slash = user;
        slash.insert("ssoServerUrl", "SERVER/base/");
        QTest::newRow("address ending in a slash")
            << slash << QByteArray("/base//v2") << QByteArray("ClientId") << clientSecretSetting.toUtf8();
    }
    void loginDefaults() {
        QFETCH(QVariantMap, members);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, clientId);
        QFETCH(QByteArray, clientSecret);
        // SERVER is a marker used in the data table; the running server's address takes its place
        // here.
        if (members.value("ssoServerUrl").toString().startsWith("SERVER"))
            members["ssoServerUrl"] =
                members.value("ssoServerUrl").toString().replace("SERVER", server_.url(""));
        QCOMPARE(login(members).value("kind").toString(), "success");
        const RecordedRequest request = server_.lastRequest();
        QCOMPARE(request.target.left(request.target.indexOf('?')), path);
        // The ampersands on both sides pin down the whole value, so a longer one that starts the
        // same does not match. This relies on both parameters standing neither first nor last in
        // the sorted query.
        QVERIFY(request.query().contains("&openid.ex.client_id=" + clientId + "&"));
        QVERIFY(request.query().contains("&openid.ex.client_secret=" + clientSecret + "&"));
    }

    // Only lines closed by a line feed are read, so a:1, a line feed and then b:2 give just a. A
    // carriage return stays in the value. Bytes that are not valid UTF-8 lead to an empty object,
    // and the call still succeeds.
    void loginAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("object");
        QTest::newRow("two lines") << QByteArray("a:1\nb:2\n") << R"({"a":"1","b":"2"})";
        QTest::newRow("last line unended") << QByteArray("a:1\nb:2") << R"({"a":"1"})";
        QTest::newRow("one line, no break") << QByteArray("a:1") << "{}";
        QTest::newRow("carriage returns kept")
            << QByteArray("a:1\r\nb:2\r\n") << "{\"a\":\"1\\r\",\"b\":\"2\\r\"}";
        QTest::newRow("not UTF-8") << QByteArray("a:\xff\n") << "{}";
    }
    void loginAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(QString, object);
        server_.respondAlways(RawHttpServer::response(200, body));
        const QVariantMap outcome = login({{"username", "u"}, {"password", "p"}});
        QCOMPARE(outcome.value("kind").toString(), "success");
        // Both sides are parsed before the comparison, so spacing and the order of members in the
        // text do not matter.
        QCOMPARE(JsonText::read(outcome.value("message").toString()), JsonText::read(object));
    }

    void getDictionary_data() {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QVariantMap>("map");
        QTest::newRow("empty") << "" << QVariantMap();
        QTest::newRow("two keys") << "token:abc\nticket:ST-1\n"
                                  << QVariantMap{{"token", "abc"}, {"ticket", "ST-1"}};
        QTest::newRow("same key twice, later wins") << "a:1\na:2\n" << QVariantMap{{"a", "2"}};
        QTest::newRow("value with colons kept whole") << "url:http://h:8/x\n"
                                                      << QVariantMap{{"url", "http://h:8/x"}};
        QTest::newRow("line without colon skipped") << "junk\nb:2\n" << QVariantMap{{"b", "2"}};
        QTest::newRow("empty key and value") << ":\n" << QVariantMap{{"", ""}};
        QTest::newRow("text after last break unread") << "a:1\nb:2" << QVariantMap{{"a", "1"}};
    }
    void getDictionary() {
        QFETCH(QString, response);
        QFETCH(QVariantMap, map);
        QVariantMap parsed;
        // The result is copied into a QVariantMap because the expected column has that type and
        // the two map types do not compare directly.
        const QMap<QString, QString> dictionary = CDVSSOPlugin::getDictionary(response);
        for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
            parsed.insert(it.key(), it.value());
        QCOMPARE(parsed, map);
    }

    void loginFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("401") << 401 << "Request failed: unauthorized (401)";
        QTest::newRow("500") << 500 << "Request failed: internal server error (500)";
    }
    void loginFailures() {
        QFETCH(int, status);
        QFETCH(QString, message);
        server_.respondAlways(RawHttpServer::response(status, "denied"));
        // The password mixes a space, an ampersand, a non-ASCII letter and several marks, so its
        // raw and encoded forms differ and the checks below have to look for more than one
        // spelling.
        const QString password = "pa ss&wörd!'~*";
        const QVariantMap outcome = login({{"username", "u"}, {"password", password}});
        QCOMPARE(outcome.value("kind").toString(), "error");
        const QString description = outcome.value("message").toString();
        QVERIFY(description.startsWith("Error Domain="));
        QVERIFY(description.contains(message));
        // Pages print such errors: the password stays masked in every location the text shows.
        QVERIFY2(!description.contains(QRegularExpression("pa(%20|\\+| )ss")) &&
                     description.count("password=******") == 2,
                 qPrintable(description));
        QVERIFY(harness_->logContains("错误信息:" + message));
        // A 401 from login does not raise the expiry notification, although the same status does
        // for ajax.
        QCOMPARE(expiredNotifications_, 0);
        // The log is searched for the raw password and for the start of its encoded form. That
        // form stops after the letters, so the check does not depend on how the closing marks are
        // encoded.
        for (const QString &line : harness_->log())
            QVERIFY2(!line.contains(password) && !line.contains("pa%20ss%26w%C3%B6rd"), qPrintable(line));
    }

    // An empty password is refused just like a missing one, and an argument that is not an object
    // is refused by its position.
    void loginRefusals_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("message");
        QTest::newRow("no username") << R"([{"password": "p"}])"
                                     << "username is required";
        QTest::newRow("empty password") << R"([{"username": "u", "password": ""}])"
                                        << "password is required";
        QTest::newRow("not an object") << R"(["u"])"
                                       << "argument 0 must be an object";
    }
    void loginRefusals() {
        QFETCH(QString, argument);
        QFETCH(QString, message);
        // Input of this kind must be turned down before the sign-on server is contacted, so the
        // request count is taken first.
        const qsizetype before = server_.requests().size();
        const QVariantMap outcome = harness_->call(page(), "SSO", "login", argument);
        QCOMPARE(outcome.value("kind").toString(), "error");
        QVERIFY(outcome.value("message").toString().contains(message));
        QCOMPARE(server_.requests().size(), before);
    }

    // These actions answer without a request to the server. The ticket and token actions succeed
    // with an empty text, so a page cannot tell from the outcome alone that it received nothing.
    void fixedAnswers_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("isLogined") << "isLogined"
                                   << "true";
        QTest::newRow("logout") << "logout"
                                << "success";
        QTest::newRow("loginTicket") << "loginTicket"
                                     << "";
        QTest::newRow("serviceTicket") << "serviceTicket"
                                       << "";
        QTest::newRow("refreshToken") << "refreshToken"
                                      << "";
    }
    void fixedAnswers() {
        QFETCH(QString, action);
        QFETCH(QString, message);
        const qsizetype before = server_.requests().size();
        const QVariantMap outcome = harness_->call(page(), "SSO", action);
        QCOMPARE(outcome.value("kind").toString(), "success");
        QCOMPARE(outcome.value("message").toString(), message);
        QCOMPARE(server_.requests().size(), before);
    }

    // Fixes the rule that logout does not change what isLogined reports: asked on the same page
    // afterwards, it still says true. Giving logout an effect means changing this test too.
    void stillLoggedInAfterLogout() {
        QCOMPARE(harness_->call(page(), "SSO", "logout").value("message").toString(), "success");
        QCOMPARE(harness_->call(page(), "SSO", "isLogined").value("message").toString(), "true");
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file,
// and it has to come after the class.
LUMO_TEST_MAIN(NetworkE2eTest)
#include "tst_network_e2e.moc"
