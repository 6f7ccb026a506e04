// What a page from the application's files may reach: its allowed servers by fetch() and
// XMLHttpRequest, other hosts only for images, scripts and styles, never a document of another host
// by any way round the access list; and no sub-frame reaches the bridge. The fixture allows 127.0.0.1
// only, so "localhost" (the same test server) stands for a host that is not allowed.
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "../support/net/RawHttpServer.h"
#include "core/LumoViewController.h"

namespace {

// Gives empty bytes when the file cannot be opened. The server would then answer 200 with an empty
// body, and the case that needs the fixture would fail later, when its wait runs out.
QByteArray fixtureBytes(const QString &relative) {
    QFile file(TestApplication::fixturePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a JavaScript string literal without escaping, so the text must hold no single quote,
// backslash or line break. The callers pass server URLs.
QString quoted(const QString &text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

// Drives scripts in a real page against a local HTTP server that answers under two host names,
// then compares three views of the result: what the page saw, what the log says and which requests
// arrived. The server lives as long as the class and its record of requests is not cleared between
// cases, so each blocked attempt uses a path of its own. The harness is new for each data row,
// which gives every script a page without leftover window variables. The scripts carry the
// placeholders URL and ALLOWED, filled in with quoted addresses just before they run.
class PageSecurityE2eTest : public QObject {
    Q_OBJECT
    RawHttpServer server_;
    std::unique_ptr<PageHarness> harness_;

    LumoViewController *page() const { return harness_->currentPage(); }
    QString other(const QString &path) const {
        return server_.url(path).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    }
    // Compares the whole request target exactly, leading slash included, so a query string would
    // make it a different target.
    bool requested(const QByteArray &target) const {
        return std::any_of(server_.requests().begin(), server_.requests().end(),
                           [&](const RecordedRequest &request) { return request.target == target; });
    }
    // Builds the part of the log line that the blocked cases share; callers put a prefix before it
    // where they want to check that too.
    QString rejectedLine(const QString &url) const {
        return QStringLiteral("<allow> not set for url='%1'").arg(url);
    }

    // Picks the answer by request target. It is static and gets the other host's address as a
    // parameter, so the responder needs no pointer to the test object.
    static QByteArray answer(const RecordedRequest &request, const QString &otherFrom) {
        const RawHttpServer::Headers anyOrigin{{"Access-Control-Allow-Origin", "*"}};
        if (request.target == "/frame.html")
            return RawHttpServer::response(200, fixtureBytes(QStringLiteral("app/www/frame.html")),
                                           {{"Content-Type", "text/html"}});
        // The hop happens on the server's side: the page asks an allowed address and is sent on to
        // /escape-redirect on localhost, so the access list has to be applied to the redirect's
        // target too.
        if (request.target == "/redirect")
            return RawHttpServer::response(302, {},
                                           {{"Location", (otherFrom + "/escape-redirect").toUtf8()}});
        if (request.target == "/image.png")
            return RawHttpServer::response(200, fixtureBytes(QStringLiteral("app/Debug.png")),
                                           {{"Content-Type", "image/png"}});
        // The script sets the flag itself, so the flag proves that the body was executed and not
        // merely fetched.
        if (request.target == "/script.js")
            return RawHttpServer::response(200, "window.scriptLoaded = true;",
                                           {{"Content-Type", "text/javascript"}});
        if (request.target == "/style.css")
            return RawHttpServer::response(200, "h1 { color: rgb(1, 2, 3); }",
                                           {{"Content-Type", "text/css"}});
        // Paths without an entry above end here, /call as well as the /blocked- ones. The
        // Access-Control-Allow-Origin header lets a page of another origin read the body. Because
        // blocked paths would get it too, their failure in the page cannot be blamed on a missing
        // CORS header.
        return RawHttpServer::response(200, "ok", {{"Content-Type", "text/plain"}, anyOrigin.first()});
    }

private slots:
    void initTestCase() {
        QVERIFY(server_.listen());
        // Read after listen(), so that the address captured by the responder belongs to the
        // running server. The lambda keeps its own copy of the string.
        const QString otherOrigin = other(QString());
        server_.setResponder(
            [otherOrigin](const RecordedRequest &request) { return answer(request, otherOrigin); });
    }
    void init() {
        harness_ = std::make_unique<PageHarness>();
        // Waits for the start document before a case runs its script; a script run earlier could
        // lose its variables when the page's document replaces the one before it.
        QVERIFY(harness_->waitForDocument(page(), QStringLiteral("/index.html")));
    }
    void cleanup() { harness_.reset(); }

    // Both scripts also set window.got on failure, so a refused call ends the wait quickly and
    // shows up as a wrong text instead of a timeout.
    void callsToAllowedServers_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("fetch")
            << "fetch(URL).then(r => r.text()).then(t => window.got = t, e => window.got = 'failed: ' + e)";
        QTest::newRow("XMLHttpRequest") << "var x = new XMLHttpRequest(); x.open('GET', URL); "
                                           "x.onload = () => window.got = x.responseText; "
                                           "x.onerror = () => window.got = 'failed'; x.send()";
    }
    void callsToAllowedServers() {
        QFETCH(QString, script);
        // replace() is case-sensitive and changes every occurrence, so the capital word URL may
        // stand in a script only where the address belongs.
        harness_->run(page(),
                      script.replace(QStringLiteral("URL"), quoted(server_.url(QStringLiteral("/call")))));
        QVERIFY(harness_->waitFor(page(), QStringLiteral("window.got !== undefined"), 10000));
        QCOMPARE(harness_->run(page(), QStringLiteral("window.got")).toString(), QStringLiteral("ok"));
    }

    // The handlers ignore the answer's content and record just which one ran: 'answered' would
    // mean the request got through.
    void callsToOtherHostsAreBlocked_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("path");
        QTest::newRow("fetch")
            << "fetch(URL).then(() => window.got = 'answered', () => window.got = 'failed')"
            << "/blocked-fetch";
        QTest::newRow("XMLHttpRequest") << "var x = new XMLHttpRequest(); x.open('GET', URL); "
                                           "x.onload = () => window.got = 'answered'; "
                                           "x.onerror = () => window.got = 'failed'; x.send()"
                                        << "/blocked-xhr";
    }
    // A failure in the page alone could have many causes, so the case also demands the access
    // list's log line and the absence of the request at the server.
    void callsToOtherHostsAreBlocked() {
        QFETCH(QString, script);
        QFETCH(QString, path);
        harness_->run(page(), script.replace(QStringLiteral("URL"), quoted(other(path))));
        QVERIFY(harness_->waitFor(page(), QStringLiteral("window.got !== undefined"), 10000));
        QCOMPARE(harness_->run(page(), QStringLiteral("window.got")).toString(), QStringLiteral("failed"));
        QVERIFY(
            harness_->logContains(QStringLiteral("ERROR: Request blocked - ") + rejectedLine(other(path))));
        // Asked last, after the page has seen its call fail, and by a path that no other row uses,
        // since the server still remembers the requests of earlier rows.
        QVERIFY(!requested(path.toUtf8()));
    }

    void resourcesOfOtherHostsStillLoad() {
        // The image and the style sheet report through onload, while the script's flag comes from
        // its own body. None of these three answers has a CORS header, which browsers do not
        // require for plain images, classic scripts and style sheets.
        harness_->run(page(), QStringLiteral(R"(
            var image = new Image(); image.onload = () => window.imageLoaded = true; image.src = %1;
            var script = document.createElement('script'); script.src = %2; document.head.appendChild(script);
            var style = document.createElement('link'); style.rel = 'stylesheet'; style.href = %3;
            style.onload = () => window.styleLoaded = true; document.head.appendChild(style);
        )")
                                  .arg(quoted(other(QStringLiteral("/image.png"))),
                                       quoted(other(QStringLiteral("/script.js"))),
                                       quoted(other(QStringLiteral("/style.css")))));
        // Flags that are not set yet are undefined, so the expression stays falsy until the last
        // of the three resources has arrived.
        QVERIFY(harness_->waitFor(
            page(), QStringLiteral("window.imageLoaded && window.scriptLoaded && window.styleLoaded"),
            10000));
    }

    // Each row tries another way to load a document from the other host. The target is unique per
    // row and serves twice: to build the URL expected in the log and to look for the request at
    // the server.
    void documentsOfOtherHostsCannotBeReached_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("target");
        // clang-format off
        QTest::newRow("iframe") << "var f = document.createElement('iframe'); f.src = URL; document.body.appendChild(f)" << "/escape-iframe";
        QTest::newRow("window.open") << "window.open(URL)" << "/escape-open";
        QTest::newRow("target=_blank link") << "var a = document.createElement('a'); a.href = URL; a.target = '_blank'; "
                                               "document.body.appendChild(a); a.click()" << "/escape-blank";
        QTest::newRow("form post") << "var f = document.createElement('form'); f.method = 'post'; f.action = URL; "
                                      "document.body.appendChild(f); f.submit()" << "/escape-form";
        // The lower-case 'url=' belongs to the refresh syntax and survives the replacement; the
        // content becomes '0;url=' followed by the address on localhost.
        QTest::newRow("meta refresh") << "var m = document.createElement('meta'); m.httpEquiv = 'refresh'; "
                                         "m.content = '0;url=' + URL; document.head.appendChild(m)" << "/escape-refresh";
        // The target is where the redirect leads, not the address the script opens. This script
        // holds no URL placeholder, so the second replacement leaves it alone.
        QTest::newRow("redirect") << "location.href = ALLOWED + '/redirect'" << "/escape-redirect";
        // clang-format on
    }
    void documentsOfOtherHostsCannotBeReached() {
        QFETCH(QString, script);
        QFETCH(QString, target);
        const QString url = other(target);
        harness_->run(page(), script.replace(QStringLiteral("ALLOWED"), quoted(server_.url(QString())))
                                  .replace(QStringLiteral("URL"), quoted(url)));
        // A refused navigation gives the page no result to wait for, so the log is polled for the
        // decision. Only then does the missing request below say something: asked at once, it
        // would be missing merely because nothing had happened yet.
        QTRY_VERIFY_WITH_TIMEOUT(harness_->logContains(rejectedLine(url)), 10000);
        QVERIFY(!requested(target.toUtf8()));
    }

    // A frame, of the page's own files, inline or of an allowed server, has neither the bridge nor
    // the channel's transport; a frame of another origin cannot reach the page's bridge either.
    void subFramesDoNotReachTheBridge() {
        // Opens three frames: frame.html from the page's own files, the same bytes from the
        // allowed server, and an inline srcdoc document. The message listener is registered before
        // the first frame is added, so no report can be missed. The inline frame measures just
        // lumo and qt; its transport and parentLumo values are fixed texts.
        harness_->run(page(), QStringLiteral(R"(
            window.reports = [];
            addEventListener('message', e => reports.push(JSON.parse(e.data)));
            for (const src of ['frame.html', %1]) {
              var f = document.createElement('iframe'); f.src = src; document.body.appendChild(f);
            }
            var inline = document.createElement('iframe');
            inline.srcdoc = '<script>parent.postMessage(JSON.stringify({where: "inline", lumo: typeof lumo, '
                          + 'qt: typeof qt, transport: "undefined", parentLumo: "same origin"}), "*")<' + '/script>';
            document.body.appendChild(inline);
        )")
                                  .arg(quoted(server_.url(QStringLiteral("/frame.html")))));
        // Three reports are demanded before any is examined, so a frame that failed to load cannot
        // pass as one without a bridge.
        QVERIFY(harness_->waitFor(page(), QStringLiteral("reports.length === 3"), 10000));
        const QVariantList reports = harness_->run(page(), QStringLiteral("reports")).toList();
        for (const QVariant &entry : reports) {
            const QVariantMap report = entry.toMap();
            const QString where = report.value(QStringLiteral("where")).toString();
            QVERIFY2(report.value(QStringLiteral("lumo")).toString() == QLatin1String("undefined"),
                     qPrintable(where));
            QVERIFY2(report.value(QStringLiteral("qt")).toString() == QLatin1String("undefined"),
                     qPrintable(where));
            // Only the server's frame has an http address and so another origin than the page. The
            // inline frame shares the page's origin and may reach its parent, which is why this
            // check leaves it out.
            if (where.startsWith(QLatin1String("http")))
                QCOMPARE(report.value(QStringLiteral("parentLumo")).toString(), QStringLiteral("blocked"));
        }
        // The counter-check: the page itself still has its bridge, so "undefined" in the frames is
        // not the result of a bridge that is missing everywhere.
        QCOMPARE(harness_->run(page(), QStringLiteral("typeof lumo")).toString(), QStringLiteral("object"));
    }
};

LUMO_TEST_MAIN(PageSecurityE2eTest)
#include "tst_page_security_e2e.moc"
