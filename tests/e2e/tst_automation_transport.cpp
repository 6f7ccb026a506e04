// The endpoint's own HTTP/1.1 transport and its DevTools relay, against a running lumo-debug: limits
// that hold before anything is read, held requests beyond the limit, a seeded crowd of hostile local
// clients beside the token holder, and the relay's checks before and after the WebSocket upgrade.
#include "../support/AutomationClient.h"
#include "../support/TestApplication.h"
#include "app/automation/DevToolsSession.h"
#include "app/automation/WebSocketHandshake.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

#include <memory>
#include <vector>

using namespace AutomationClient;

namespace {

// Text that marks the spare web view. Tests look for it in raw response bodies, not in one parsed
// field, so a listing that leaks it anywhere fails.
const QByteArray spareMark = "lumo-debug-spare-web-view";

// Takes the start as method and target without the HTTP version, and headers without line ends. It
// adds no Content-Length and no body, so a test can declare a length and send nothing after it.
QByteArray head(const QByteArray &start, quint16 port, const QList<QByteArray> &headers) {
    QByteArray raw = start + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const QByteArray &header : headers)
        raw += header + "\r\n";
    return raw + "\r\n";
}

const QByteArray bearer = "Authorization: Bearer " + token;
// These carry no Authorization line, so a test without a token can use them as they stand; the
// others append bearer.
const QList<QByteArray> upgradeHeaders{"Upgrade: websocket", "Connection: Upgrade",
                                       "Sec-WebSocket-Version: 13",
                                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ=="};

// A client's text frame (masked, with a zero key, so that the payload reads as it is).
QByteArray maskedText(const QByteArray &payload) {
    // 0x81 is the final-fragment bit plus opcode 1, text. fragmentedCommandIsReadWhole overwrites
    // this byte to turn the frame into a fragment.
    QByteArray frame("\x81", 1);
    // Up to 125 bytes the length shares its byte with the mask bit 0x80: a payload of 7 bytes
    // gives 0x87.
    if (payload.size() < 126) {
        frame += char(0x80 | payload.size());
    } else {
        // 126 announces a 16-bit length, high byte first: 300 bytes give 0xFE 0x01 0x2C. The
        // 64-bit form is not built here, so the payload must stay below 65536 bytes.
        frame += char(0x80 | 126);
        frame += char(payload.size() >> 8);
        frame += char(payload.size() & 0xFF);
    }
    return frame + QByteArray(4, '\0') + payload;
}

// A client's close frame with the payload given (masked with a zero key).
QByteArray maskedClose(const QByteArray &payload) {
    // The length has just this one byte, so the payload must stay within the 125 bytes a control
    // frame may carry. An empty payload gives 88 80 and the four zero mask bytes.
    return QByteArray("\x88", 1) + char(0x80 | payload.size()) + QByteArray(4, '\0') + payload;
}

// High byte first, as the protocol wants it: 1000 is 0x03E8 and becomes 03 E8.
QByteArray closeCode(quint16 code) {
    return QByteArray(1, char(code >> 8)) + char(code & 0xFF);
}

// The code of the first close frame among unmasked frames read from the relay; 0 when none.
int closeCodeIn(const QByteArray &frames) {
    // Steps from frame to frame, so that a 0x88 inside a payload is not taken for a close frame.
    // It goes on only while both fixed head bytes are there.
    for (qsizetype at = 0; at + 2 <= frames.size();) {
        const auto opcode = quint8(frames[at]) & 0x0F;
        qsizetype length = quint8(frames[at + 1]) & 0x7F;
        qsizetype head = 2;
        // Reads the 7-bit and 16-bit length forms, which is enough for the short answers the
        // callers collect.
        if (length == 126 && at + 4 <= frames.size()) {
            length = (quint8(frames[at + 2]) << 8) | quint8(frames[at + 3]);
            head = 4;
        }
        // A close frame without a code gives 0 as well, so 0 alone does not tell it from no close
        // frame at all.
        if (opcode == 0x8)
            return length >= 2 ? (quint8(frames[at + head]) << 8) | quint8(frames[at + head + 1]) : 0;
        // There is no mask to skip in frames from the relay: a text of 5 bytes moves on by 2 + 5 =
        // 7.
        at += head + length;
    }
    return 0;
}

// The caller owns the socket and gets it even when the connection did not come up within 3
// seconds; the failure then shows in what the caller checks next.
std::unique_ptr<QTcpSocket> connected(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    socket->waitForConnected(3000);
    return socket;
}

} // namespace

// One lumo-debug, started in initTestCase, serves nearly all the tests, and Qt Test runs them in
// the order declared, so what one test leaves behind in the process reaches the next. Tests that
// need a process to fail, reset or quit start their own, and the mask test builds a
// DevToolsSession inside the test program instead.
class AutomationTransportTest : public QObject {
    Q_OBJECT

    QProcess lumo_;
    // Removed when the test object goes, so cleanupTestCase has to end the process that uses it
    // first.
    QTemporaryDir home_;
    // Stays 0 until initTestCase has launched the process. The data functions read it too, which
    // works because Qt Test calls them after initTestCase.
    quint16 port_ = 0;

    // Relies on request() putting the token in by default;
    // discoveryIsBehindTheTokenOnTheEndpointsPort passes empty arguments to leave it out.
    Reply authorized(const QByteArray &method, const QByteArray &path) {
        return exchange(port_, request(method, path, port_));
    }

    QJsonObject browserVersion() { return authorized("GET", "/json/version").json(); }

    // A WebSocket through the relay, with the token; nothing when it did not open.
    std::unique_ptr<QWebSocket> relayed(const QString &url) {
        auto socket = std::make_unique<QWebSocket>();
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("Authorization", "Bearer " + token);
        // Watches from before open(), so the signal cannot be missed. On a timeout the socket is
        // destroyed with its unique_ptr and the caller sees a null pointer.
        QSignalSpy opened(socket.get(), &QWebSocket::connected);
        socket->open(request);
        if (!opened.wait(5000))
            return nullptr;
        return socket;
    }

    // Sends a command and runs the event loop until a message with the same id arrives, or 5
    // seconds pass and the result is an empty object. The id must equal the one written inside the
    // command.
    static QJsonObject answer(QWebSocket &socket, int id, const QByteArray &command) {
        QJsonObject found;
        auto connection =
            QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &text) {
                const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
                // DevTools events carry no id and read as 0 here, so a command's id must not be 0.
                if (message.value("id").toInt() == id)
                    found = message;
            });
        socket.sendTextMessage(QString::fromUtf8(command));
        const bool answered = QTest::qWaitFor([&] { return !found.isEmpty(); }, 5000);
        // The lambda writes to a local variable by reference. Left connected, a later message on
        // the same socket would write to it after this function has returned.
        QObject::disconnect(connection);
        if (!answered)
            qWarning("No answer to command %d", id);
        return found;
    }

private slots:
    void initTestCase() {
        port_ = launch(lumo_, home_.path());
        QVERIFY(port_ != 0);
    }

    void cleanupTestCase() {
        // Waiting after the kill makes sure the process is gone before its home directory is
        // removed.
        lumo_.kill();
        lumo_.waitForFinished();
    }

    void limitsHoldBeforeTheBodyIsRead_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");
        // More than 32 bits hold: a length cut to 32 bits would read as 705032704. Nothing of the
        // body is sent, so an answer can come only from the head.
        const QByteArray huge = "Content-Length: 5000000000";
        QTest::newRow("body declaring 5 GB") << head("POST /tap", port_, {bearer, huge}) << 413;
        // The same request without the token gets 401, not 413: the token is checked before the
        // declared size.
        QTest::newRow("body declaring 5 GB, no token") << head("POST /tap", port_, {huge}) << 401;
        // The filler alone exceeds 16 kB, and the token is right, so nothing but the size of the
        // head explains the refusal.
        QTest::newRow("head over 16 kB")
            << head("GET /status", port_, {bearer, "X-Fill: " + QByteArray(20000, 'a')}) << 431;
        QTest::newRow("chunked body")
            << head("POST /tap", port_, {bearer, "Transfer-Encoding: chunked"}) << 400;
        // A lenient number parser would take 1e3 for 1000.
        QTest::newRow("length not a number")
            << head("POST /tap", port_, {bearer, "Content-Length: 1e3"}) << 400;
        // The blank line completes the head, so the server is not left waiting for more. There is
        // no token either, and the 400 shows that the syntax is judged before the token.
        QTest::newRow("not a request line") << QByteArray("HELLO\r\n\r\n") << 400;
        QTest::newRow("header without a name") << head("GET /status", port_, {bearer, ": x"}) << 400;
    }

    void limitsHoldBeforeTheBodyIsRead() {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        const Reply reply = exchange(port_, raw, 2000);
        QCOMPARE(reply.status, status);
        // Every refusal in the table has to explain itself in a JSON body, not just by its status.
        QVERIFY(!reply.json().value("error").toString().isEmpty());
    }

    void keptAliveConnectionAnswersInTurn() {
        const auto socket = connected(port_);
        // Both requests go out in one write, so the second is already waiting while the first is
        // answered.
        socket->write(request("GET", "/status", port_) + request("GET", "/nothing", port_));
        QByteArray received;
        // The macro may evaluate its expression many times, so each evaluation adds to received
        // and counts there; testing readAll() directly would lose what an earlier round had read.
        QTRY_VERIFY_WITH_TIMEOUT((received += socket->readAll(), received.count("HTTP/1.1 ") == 2), 5000);
        // The answer to /status must come first, in the order of the requests, and the 404 after
        // it must not end the connection.
        QVERIFY(received.startsWith("HTTP/1.1 200"));
        QVERIFY(received.contains("HTTP/1.1 404"));
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    }

    void theNewestHeldRequestBeyondTheLimitIsRefused() {
        std::vector<std::unique_ptr<QTcpSocket>> held;
        // With such a high after value no event is there to return, so the request is held. Its 60
        // seconds outlast the 30 that the probing below may take.
        const QByteArray poll = request("GET", "/events?after=100000000&timeoutMs=60000", port_);
        for (int i = 0; i < 16; ++i) {
            held.push_back(connected(port_));
            held.back()->write(poll);
            held.back()->flush();
        }
        // Until lumo-debug has read all 16, a probe is held too, and answered when its short poll ends.
        const QByteArray probe = request("GET", "/events?after=100000000&timeoutMs=300", port_);
        Reply refused;
        // Each round is a new probe: one that is still held ends with another status after 300 ms
        // and the next is tried. The last reply is kept for the check of its error text.
        QTRY_COMPARE_WITH_TIMEOUT((refused = exchange(port_, probe)).status, 503, 30000);
        QVERIFY(refused.json().value("error").toString().contains("held"));
        // Anything the refusal did to the held ones reached them before the next answer.
        QCOMPARE(authorized("GET", "/status").status, 200);
        // The sockets learn of data or a disconnect through the event loop; without this turn the
        // checks below could see an outdated state.
        QCoreApplication::processEvents();
        for (const auto &socket : held) {
            // No byte and still connected: the newcomer was refused, and none of the 16 older
            // requests was answered early or dropped to make room.
            QCOMPARE(socket->bytesAvailable(), qint64(0));
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        }
    }

    void busyAutomationPortIsAUsageErrorBeforeAnythingExists() {
        QTcpServer taken;
        // Listens on a port the system picks and keeps it for the whole test, so lumo-debug is
        // sure to find it taken.
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        QTemporaryDir dir;
        QProcess process;
        // Home and log are paths inside an empty directory, so if either exists afterwards the
        // process created it before it gave up.
        process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE),
                      {"--headless", "--automation", QString::number(taken.serverPort()), "--home",
                       dir.filePath("home"), "--log", dir.filePath("log")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("--automation: port"));
        QVERIFY(!QFileInfo::exists(dir.filePath("home")));
        QVERIFY(!QFileInfo::exists(dir.filePath("log")));
    }

    // Seeded: idle connections, endless heads, bodies declaring gigabytes and slow senders, while the
    // token holder keeps asking.
    void hostileClientsLeaveTheTokenHolderServed() {
        // The seed is fixed, so each run meets the same mix of clients.
        QRandomGenerator random(20261217);
        // Taken before the crowd arrives, as the base for the growth measured at the end.
        const qint64 before = residentKb(lumo_.processId());
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        // Four rounds of 50 idle and 20 active connections make 280, and all of them stay open on
        // this side until crowd is cleared.
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 50; ++i)
                crowd.push_back(connected(port_));
            for (int i = 0; i < 20; ++i) {
                auto socket = connected(port_);
                switch (random.bounded(3)) {
                case 0: // a head that never ends
                    // 64 kB without a blank line, well past the 16 kB that a head may have.
                    socket->write("GET /status HTTP/1.1\r\n" + QByteArray(64 * 1024, 'h'));
                    break;
                case 1: // a body declaring gigabytes, then sent on and on
                    // Carries the token, so that the declared length is what gets it refused and
                    // not the missing authorization.
                    socket->write(head("POST /tap", port_, {bearer, "Content-Length: 4000000000"}) +
                                  QByteArray(256 * 1024, '{'));
                    break;
                default: // a slow sender: a few bytes of its head
                    // Cuts after 4 to 29 bytes, as the upper bound is exclusive. The request line
                    // with its line end takes 22, so at most a part of the Host header follows and
                    // the head stays incomplete.
                    socket->write(
                        QByteArray("GET /status HTTP/1.1\r\nHost: 127.0.0.1:").left(random.bounded(4, 30)));
                    break;
                }
                socket->flush();
                crowd.push_back(std::move(socket));
            }
            // Lets the event loop send what is still buffered, then the token holder must be
            // answered while this round's connections are open.
            QTest::qWait(100);
            QCOMPARE(authorized("GET", "/status").status, 200);
        }
        QCOMPARE(lumo_.state(), QProcess::Running);
        const qint64 grown = residentKb(lumo_.processId()) - before;
        qInfo("lumo-debug grew by %lld kB under %zu hostile connections", grown, crowd.size());
        // The limit is 51200 kB for all 280 connections together. Reserving memory for a single
        // declared body of 4 GB would go far beyond it.
        QVERIFY2(grown < 50 * 1024, qPrintable(QString::number(grown)));
        // Drops the whole crowd at once; the last request shows that the process copes with that
        // many disconnects too.
        crowd.clear();
        QCOMPARE(authorized("GET", "/screen").status, 200);
    }

    void discoveryIsBehindTheTokenOnTheEndpointsPort() {
        QCOMPARE(exchange(port_, request("GET", "/json/version", port_, {}, {})).status, 401);
        const QString url = browserVersion().value("webSocketDebuggerUrl").toString();
        // The address must name the endpoint's own port, so that a DevTools client that follows it
        // comes through the relay and its token check.
        QVERIFY2(url.startsWith(QStringLiteral("ws://127.0.0.1:%1/devtools/browser/").arg(port_)),
                 qPrintable(url));
    }

    void pagesListedAreThePageStack() {
        const qsizetype stack = authorized("GET", "/status").json().value("pages").toArray().size();
        for (const QByteArray path : {"/json/list", "/json"}) {
            const Reply list = authorized("GET", path);
            QCOMPARE(list.status, 200);
            QVERIFY(!list.body.contains(spareMark));
            qsizetype pages = 0;
            // Targets of other types may be listed as well, so only those of type page are counted
            // against the stack.
            for (const QJsonValue target : QJsonDocument::fromJson(list.body).array())
                pages += target.toObject().value("type").toString() == QLatin1String("page");
            QCOMPARE(pages, stack);
        }
    }

    void upgradesAreCheckedBeforeTheHandshake_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        // The path of the browser that really runs, so that in the two 401 rows the token alone
        // can be the reason for the refusal. The 404 rows carry the right token for the same
        // purpose.
        const QByteArray browser =
            QUrl(browserVersion().value("webSocketDebuggerUrl").toString()).path().toUtf8();
        QTest::newRow("no token") << browser << QByteArray() << 401;
        QTest::newRow("wrong token") << browser << QByteArray("Authorization: Bearer not-the-token") << 401;
        QTest::newRow("unknown page") << QByteArray("/devtools/page/0123456789ABCDEF") << bearer << 404;
        QTest::newRow("unknown browser") << QByteArray("/devtools/browser/nothing") << bearer << 404;
        QTest::newRow("not a DevTools path") << QByteArray("/status") << bearer << 404;
    }

    void upgradesAreCheckedBeforeTheHandshake() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        QList<QByteArray> headers = upgradeHeaders;
        // An empty entry must not be added: head() would turn it into a blank line, which ends the
        // head.
        if (!authorization.isEmpty())
            headers << authorization;
        QCOMPARE(exchange(port_, head("GET " + path, port_, headers)).status, status);
    }

    // Browser.setDownloadBehavior has to succeed although the engine lacks it, so the relay itself
    // answers. Target.getTargets must list something, but not the spare view.
    void relayAnswersAsASingleContextBrowser() {
        const auto browser = relayed(browserVersion().value("webSocketDebuggerUrl").toString());
        QVERIFY(browser);
        const QJsonObject download = answer(
            *browser, 1, R"({"id":1,"method":"Browser.setDownloadBehavior","params":{"behavior":"deny"}})");
        QVERIFY2(download.value("result").isObject(), QJsonDocument(download).toJson().constData());
        const QJsonObject targets = answer(*browser, 2, R"({"id":2,"method":"Target.getTargets"})");
        QVERIFY(!targets.value("result").toObject().value("targetInfos").toArray().isEmpty());
        QVERIFY(!QJsonDocument(targets).toJson().contains(spareMark));
    }

    void malformedFramesCloseThatConnectionOnly_data() {
        QTest::addColumn<QByteArray>("frame");
        // 0xC1 is a final text frame with one reserved bit set; 0x80 is the mask bit with length
        // 0, then the mask. The sizes are given because the literals contain zero bytes.
        QTest::newRow("reserved bits set") << QByteArray("\xc1\x80\x00\x00\x00\x00", 6);
        QTest::newRow("reserved opcode") << QByteArray("\x83\x80\x00\x00\x00\x00", 6);
        // A well-formed frame: masked, 7 bytes long, 2 + 4 + 7 = 13 in all. Only its content is
        // wrong, as it is not JSON.
        QTest::newRow("text that is not a command") << QByteArray("\x81\x87\x00\x00\x00\x00Target.", 13);
        QTest::newRow("binary frame") << QByteArray("\x82\x80\x00\x00\x00\x00", 6);
        // The payload would be valid JSON; what is missing is the mask bit, which a client's frame
        // must have.
        QTest::newRow("not masked") << QByteArray("\x81\x02{}", 4);
        // Opcode 0 continues a message, but no first fragment came before it.
        QTest::newRow("continuation of nothing") << QByteArray("\x80\x80\x00\x00\x00\x00", 6);
        // 0xFE is the mask bit with 126, and 0x007E the length itself, one more than a control
        // frame may have. The payload is not sent, so the head alone must be enough for the
        // refusal.
        QTest::newRow("ping of 126 bytes") << QByteArray("\x89\xfe\x00\x7e\x00\x00\x00\x00", 8);
        // 17 MB declared: refused from the head, before the payload is waited for.
        QTest::newRow("message over 16 MB")
            << QByteArray("\x81\xff\x00\x00\x00\x00\x01\x03\x69\x40\x00\x00\x00\x00", 14);
    }

    // A raw WebSocket client through the relay, past the handshake.
    std::unique_ptr<QTcpSocket> upgraded(const QString &url) {
        auto raw = connected(port_);
        // Only the path of the address is used; the connection itself goes to port_.
        raw->write(
            head("GET " + QUrl(url).path().toUtf8(), port_, upgradeHeaders + QList<QByteArray>{bearer}));
        QByteArray handshake;
        // Waits for the end of the response head. Whatever is read along with it is dropped, so
        // callers send their first frame only after this returns.
        if (!QTest::qWaitFor([&] { return (handshake += raw->readAll()).contains("\r\n\r\n"); }, 5000) ||
            !handshake.startsWith("HTTP/1.1 101")) {
            qWarning("No upgrade: %s", handshake.constData());
            return nullptr;
        }
        return raw;
    }

    // Gives the address of the first target of type page in the list, or an empty string when
    // there is none.
    QString topPageUrl() {
        for (const QJsonValue target : QJsonDocument::fromJson(authorized("GET", "/json/list").body).array())
            if (target.toObject().value("type").toString() == QLatin1String("page"))
                return target.toObject().value("webSocketDebuggerUrl").toString();
        return {};
    }

    void malformedFramesCloseThatConnectionOnly() {
        QFETCH(QByteArray, frame);
        const QString url = browserVersion().value("webSocketDebuggerUrl").toString();
        // Opened before the bad frame is sent and asked after it, to show that a connection to the
        // same browser target outlives the other's end.
        const auto bystander = relayed(url);
        QVERIFY(bystander);
        const auto raw = upgraded(url);
        QVERIFY(raw);
        raw->write(frame);
        QTRY_COMPARE_WITH_TIMEOUT(raw->state(), QAbstractSocket::UnconnectedState, 5000);
        QCOMPARE(answer(*bystander, 3, R"({"id":3,"method":"Browser.getVersion"})")
                     .value("result")
                     .toObject()
                     .isEmpty(),
                 false);
    }

    // The relay answers a close with the client's code only when a close frame may carry it, and
    // never sends the codes that stand for none (1005, 1006, 1015).
    void closesAreAnsweredWithACodeTheWireMayCarry_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("code");
        QTest::newRow("close without a code") << maskedClose({}) << 1000;
        // 4000 to 4999 are left to applications, so the code comes back as it was, without trouble
        // from the reason after it.
        QTest::newRow("close with an application's code") << maskedClose(closeCode(4000) + "done") << 4000;
        QTest::newRow("close with 1005") << maskedClose(closeCode(1005)) << 1002;
        QTest::newRow("close with 1006") << maskedClose(closeCode(1006)) << 1002;
        QTest::newRow("close with 1015") << maskedClose(closeCode(1015)) << 1002;
        // Codes below 1000 are not used, and 2000 lies in a range reserved for the protocol, so
        // both get 1002, protocol error.
        QTest::newRow("close with 999") << maskedClose(closeCode(999)) << 1002;
        QTest::newRow("close with 2000") << maskedClose(closeCode(2000)) << 1002;
        // The payload of a close frame is either empty or at least the two bytes of a code; a
        // single byte is neither.
        QTest::newRow("close with a code cut short") << maskedClose("\x03") << 1002;
        // 0xC3 begins a two-byte character, but 0x28 cannot continue one. The code is valid, so
        // the answer is 1007, for bad text, not 1002.
        QTest::newRow("close whose reason is not UTF-8") << maskedClose(closeCode(1000) + "\xc3\x28") << 1007;
        // ED A0 80 would be the surrogate U+D800, which UTF-8 must not encode.
        QTest::newRow("text that is not UTF-8")
            << maskedText("{\"id\":1,\"method\":\"\xed\xa0\x80\"}") << 1007;
        // E4 B8 are the first two bytes of a three-byte character. The JSON before them is
        // complete, so the text has to be checked up to its end.
        QTest::newRow("text cut inside a character") << maskedText("{\"id\":1}\xe4\xb8") << 1007;
        // C0 AF spells a slash in two bytes where one is enough, which UTF-8 forbids.
        QTest::newRow("text with an overlong character") << maskedText("{\"x\":\"\xc0\xaf\"}") << 1007;
        // Characters of two, three and four bytes. The code 0 tells the test to expect an answer
        // and no close frame.
        QTest::newRow("text of every script") << maskedText("{\"id\":1,\"x\":\"é中𝄞\"}") << 0;
    }

    void closesAreAnsweredWithACodeTheWireMayCarry() {
        QFETCH(QByteArray, frame);
        QFETCH(int, code);
        const auto raw = upgraded(browserVersion().value("webSocketDebuggerUrl").toString());
        QVERIFY(raw);
        raw->write(frame);
        QByteArray received;
        if (code == 0) {
            // Well-formed text passes on: the engine answers the (unknown) command.
            QTRY_VERIFY_WITH_TIMEOUT((received += raw->readAll()).contains("\"id\":1"), 5000);
            QCOMPARE(closeCodeIn(received), 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            (received += raw->readAll(), raw->state() == QAbstractSocket::UnconnectedState), 5000);
        // The last bytes may arrive together with the disconnect, after the read in the loop, and
        // the close frame is among the last.
        received += raw->readAll();
        QCOMPARE(closeCodeIn(received), code);
    }

    // The relay is a client of the inspector: every frame it sends there, passed on or its own,
    // carries a mask of its own (against a stand-in inspector that records them).
    void framesToTheInspectorCarryARandomMask() {
        // One server plays the inspector, the other only yields an accepted socket for the session
        // to take over. The test holds the far end of both connections.
        QTcpServer inspector;
        QVERIFY(inspector.listen(QHostAddress::LocalHost));
        QTcpServer front;
        QVERIFY(front.listen(QHostAddress::LocalHost));
        const auto client = connected(front.serverPort());
        QVERIFY(front.waitForNewConnection(3000));
        QTcpSocket *relayEnd = front.nextPendingConnection();
        client->write(head("GET /devtools/browser/x", front.serverPort(), upgradeHeaders));
        QVERIFY(QTest::qWaitFor([&] { return relayEnd->bytesAvailable() > 0; }, 3000));
        // Parent of the session, declared after the servers and the client, so it is destroyed
        // first and takes the session down while their sockets still exist.
        QObject sessions;
        new DevToolsSession(relayEnd, "dGhlIHNhbXBsZSBub25jZQ==", inspector.serverPort(),
                            "/devtools/browser/x", &sessions);
        QVERIFY(inspector.waitForNewConnection(3000));
        QTcpSocket *engine = inspector.nextPendingConnection();
        QByteArray upgrade;
        QVERIFY(QTest::qWaitFor([&] { return (upgrade += engine->readAll()).contains("\r\n\r\n"); }, 3000));
        // The header's name with its colon and space has 19 characters, and the key, 16 bytes in
        // Base64, has 24.
        const QByteArray key = upgrade.mid(upgrade.indexOf("Sec-WebSocket-Key: ") + 19, 24);
        // The accept value must be computed from the relay's own key, or the relay would have to
        // reject the upgrade.
        engine->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: " +
                      WebSocketHandshake::acceptKey(key) + "\r\n\r\n");
        const QByteArray command = R"({"id":1,"method":"Runtime.evaluate","params":{"expression":"1"}})";
        // Passed on twice, and a command that makes the relay send one of its own.
        client->write(maskedText(command) + maskedText(command) +
                      maskedText(R"({"id":2,"method":"Target.setAutoAttach","params":{"autoAttach":true}})"));
        QByteArray frames;
        QList<QByteArray> keys;
        QStringList payloads;
        const auto readFrames = [&] {
            frames += engine->readAll();
            // Needs two head bytes, four of mask and the payload: the command of 64 bytes makes a
            // frame of 70. This reads the 7-bit length only, so the commands here must stay below
            // 126 bytes.
            while (frames.size() >= 6 && frames.size() >= 6 + (quint8(frames[1]) & 0x7F)) {
                const qsizetype length = quint8(frames[1]) & 0x7F;
                QVERIFY2(quint8(frames[1]) & 0x80, "a frame to the inspector is not masked");
                const QByteArray mask = frames.mid(2, 4);
                QByteArray payload = frames.mid(6, length);
                for (qsizetype i = 0; i < payload.size(); ++i)
                    payload[i] = char(payload[i] ^ mask[i % 4]);
                keys << mask;
                payloads << QString::fromUtf8(payload);
                // Takes off one whole frame; an incomplete one stays in frames until a later poll
                // brings the rest.
                frames.remove(0, 6 + length);
            }
        };
        // Four frames: the command twice, the setAutoAttach command and the one the relay sends of
        // its own.
        QTRY_VERIFY_WITH_TIMEOUT((readFrames(), payloads.size() >= 4), 5000);
        QCOMPARE(payloads.at(0), QString::fromUtf8(command));
        QCOMPARE(payloads.at(1), QString::fromUtf8(command));
        // Searched in all the payloads joined, since where the relay's own command falls among
        // them is not what is tested.
        QVERIFY2(payloads.join('\n').contains("Target.setDiscoverTargets"), qPrintable(payloads.join('\n')));
        QVERIFY(!keys.contains(QByteArray(4, '\0')));
        // A set drops duplicates, so equal sizes mean that no mask was used twice, not even for
        // the two identical commands.
        QCOMPARE(QSet<QByteArray>(keys.cbegin(), keys.cend()).size(), keys.size());
    }

    // A command in fragments is read whole: the relay still answers what the engine lacks.
    void fragmentedCommandIsReadWhole() {
        const auto raw = upgraded(browserVersion().value("webSocketDebuggerUrl").toString());
        QVERIFY(raw);
        const QByteArray command =
            R"({"id":7,"method":"Browser.setDownloadBehavior","params":{"behavior":"deny"}})";
        // The cut after 20 bytes falls inside the method's name, so neither half is a command by
        // itself.
        QByteArray first = maskedText(command.left(20));
        // Clears the final-fragment bit and keeps the text opcode: more is to follow.
        first[0] = char(0x01);
        QByteArray rest = maskedText(command.mid(20));
        // The final-fragment bit with opcode 0, the end of the message begun above.
        rest[0] = char(0x80);
        raw->write(first + rest);
        QByteArray received;
        QTRY_VERIFY_WITH_TIMEOUT((received += raw->readAll()).contains("\"id\":7"), 5000);
        QVERIFY2(received.contains("\"result\":{}"), received.constData());
    }

    // The relay keeps at most 64 MB for a client; past it the client is dropped and hears why first.
    void slowClientIsClosedWithAReason() {
        const auto bystander = relayed(browserVersion().value("webSocketDebuggerUrl").toString());
        QVERIFY(bystander);
        const auto raw = upgraded(topPageUrl());
        QVERIFY(raw);
        // Once these 64 kB are full the socket stops taking data from the system, and what the
        // engine answers piles up in the relay. Sixteen answers of 8 MB make 128 MB, twice what
        // the relay keeps.
        raw->setReadBufferSize(64 * 1024);
        // Sixteen answers of 8 MB, and the client reads none of them for now.
        for (int id = 1; id <= 16; ++id)
            raw->write(
                maskedText(QByteArrayLiteral("{\"id\":") + QByteArray::number(id) +
                           R"js(,"method":"Runtime.evaluate","params":{"expression":"'x'.repeat(8e6)",)js"
                           R"("returnByValue":true}})"));
        QByteArray log;
        // The process writes its reason to standard error when it drops the client. The output is
        // collected over the polls, as the line may come in parts.
        QTRY_VERIFY_WITH_TIMEOUT((log += lumo_.readAllStandardError(), log.contains("reads too slowly")),
                                 60000);
        // Another client must still be served after the drop.
        QCOMPARE(answer(*bystander, 4, R"({"id":4,"method":"Browser.getVersion"})").contains("result"), true);
        // 0 lifts the limit, so that the client now reads all that is still on its way, up to the
        // close frame.
        raw->setReadBufferSize(0);
        QByteArray tail;
        // Keeps just the last 4096 bytes, since the close frame comes at the end and tens of
        // megabytes of answers may come before it.
        QTRY_VERIFY_WITH_TIMEOUT(
            (tail = (tail + raw->readAll()).right(4096), raw->state() == QAbstractSocket::UnconnectedState),
            30000);
        tail += raw->readAll();
        const QByteArray reason = "The client reads too slowly";
        const qsizetype at = tail.lastIndexOf(reason);
        // Four bytes must precede the reason: the opcode, the length and the two of the code.
        QVERIFY2(at >= 4, tail.right(200).constData());
        // The close frame: opcode, length, then the code 1008 before the reason.
        QCOMPARE(tail.mid(at - 4, 4).toHex(), QByteArray("88") + tail.mid(at - 3, 1).toHex() + "03f0");
    }

    // A reset takes every page away, and with them the inspector's connections to them; quitting
    // takes the inspector away. In a lumo-debug of its own: the held requests above keep this one
    // from resetting for a while.
    void inspectorGoingAwayClosesRelayedConnectionsWithAReason() {
        QTemporaryDir home;
        QProcess lumo;
        const quint16 port = launch(lumo, home.path());
        // A failing check returns from the test at once; the guard ends the process on that way
        // out too.
        const auto stop = qScopeGuard([&] {
            lumo.kill();
            lumo.waitForFinished();
        });
        QVERIFY(port != 0);
        QString url;
        // Asks for the page list and keeps the address of the last page found. It does not empty
        // url itself, so url must be cleared before it can wait for a new page.
        const auto pageListed = [&] {
            for (const QJsonValue target :
                 QJsonDocument::fromJson(exchange(port, request("GET", "/json/list", port)).body).array())
                if (target.toObject().value("type").toString() == QLatin1String("page"))
                    url = target.toObject().value("webSocketDebuggerUrl").toString();
            return !url.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(pageListed(), 60000);
        const auto page = relayed(url);
        QVERIFY(page);
        // Watches from before the reset, since the relayed connection may close while the reply to
        // it is still awaited.
        QSignalSpy closed(page.get(), &QWebSocket::disconnected);
        QCOMPARE(exchange(port, request("POST", "/reset", port, "{}")).status, 200);
        QVERIFY(closed.wait(30000));
        QCOMPARE(page->closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
        QCOMPARE(page->closeReason(), QStringLiteral("The web inspector went away."));
        // Quitting ends the relayed connections the same way, with its own reason.
        url.clear();
        // The page from before the reset is gone with its address, so a new one is looked up.
        QTRY_VERIFY_WITH_TIMEOUT(pageListed(), 60000);
        const auto next = relayed(url);
        QVERIFY(next);
        QSignalSpy ended(next.get(), &QWebSocket::disconnected);
        // A request to end, unlike the kill in the guard, which would leave no chance to send a
        // close frame with a reason.
        lumo.terminate();
        QVERIFY(ended.wait(30000));
        QCOMPARE(next->closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
        QCOMPARE(next->closeReason(), QStringLiteral("lumo-debug quits."));
    }
};

// Without a GUI application: the web engine runs in the lumo-debug process and the test needs only
// the event loop.
QTEST_GUILESS_MAIN(AutomationTransportTest)
#include "tst_automation_transport.moc"
