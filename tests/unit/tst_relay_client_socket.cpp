// A relay client's WebSocket (RelayClientSocket on WebSocketStream, under both DevTools relays) fed
// through a real socket in pieces: a message comes whole however its bytes are cut, a ping is
// answered between fragments, and a client that leaves mid-frame or mid-message ends the connection
// once with nothing handed on.
#include "app/automation/RelayClientSocket.h"
#include "app/automation/WebSocketFrame.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Sends hand-cut frame bytes over a real loopback connection, with a plain QTcpSocket as the
// client and RelayClientSocket on the accepted end. The data rows say where the bytes are cut and
// whether the client then leaves. The test body completes the upgrade first, sends the pieces one
// by one, and then compares the messages handed on, the pong and how often the connection ended.
const QByteArray key = "dGhlIHNhbXBsZSBub25jZQ==";

// Clears the top bit of the first byte, which marks a message's last frame, when more is to
// follow: a final Text frame starts with 0x81, an unfinished one with 0x01.
QByteArray fragment(quint8 opcode, const QByteArray &payload, bool final) {
    QByteArray frame = WebSocketFrame::make(opcode, payload, true);
    if (!final)
        frame[0] = char(frame[0] & 0x7F);
    return frame;
}

// The frames the relay sent, each as its opcode and payload (they are never masked, and small here).
QList<QPair<int, QByteArray>> serverFrames(QByteArray bytes) {
    QList<QPair<int, QByteArray>> frames;
    // Takes only frames that are there in full and leaves out a cut tail, so a caller can try
    // again with more bytes. The bytes 8A 02 'h' 'i' give opcode 10 with "hi", and four bytes are
    // removed.
    while (bytes.size() >= 2 && bytes.size() >= 2 + (quint8(bytes[1]) & 0x7F)) {
        const qsizetype length = quint8(bytes[1]) & 0x7F;
        frames.append({quint8(bytes[0]) & 0x0F, bytes.mid(2, length)});
        bytes.remove(0, 2 + length);
    }
    return frames;
}

} // namespace

class RelayClientSocketTest : public QObject {
    Q_OBJECT

private slots:
    void piecesOfFramesAndClientsThatLeave_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<QByteArray>("pong");

        const QByteArray command = R"({"id":1,"method":"Browser.getVersion"})";
        const QByteArray whole = fragment(WebSocketFrame::Text, command, true);
        // Only the first fragment carries the Text opcode; the other goes as a Continuation, so
        // the command comes out right only if the two payloads are joined.
        const QByteArray first = fragment(WebSocketFrame::Text, command.left(10), false);
        const QByteArray rest = fragment(WebSocketFrame::Continuation, command.mid(10), true);
        const QByteArray ping = fragment(WebSocketFrame::Ping, "hi", true);

        QTest::newRow("a frame cut inside its head and its payload")
            << QList<QByteArray>{whole.left(1), whole.mid(1, 8), whole.mid(9)} << false
            << QList<QByteArray>{command} << QByteArray();
        QTest::newRow("fragments, the second cut in two")
            << QList<QByteArray>{first + rest.left(3), rest.mid(3)} << false << QList<QByteArray>{command}
            << QByteArray();
        QTest::newRow("a ping between fragments") << QList<QByteArray>{first, ping, rest} << false
                                                  << QList<QByteArray>{command} << QByteArray("hi");
        QTest::newRow("the client leaves mid-frame")
            << QList<QByteArray>{whole.left(whole.size() - 5)} << true << QList<QByteArray>{} << QByteArray();
        QTest::newRow("the client leaves mid-message")
            << QList<QByteArray>{first, rest.left(4)} << true << QList<QByteArray>{} << QByteArray();
    }

    void piecesOfFramesAndClientsThatLeave() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, leaves);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QByteArray, pong);

        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket *serverEnd = server.nextPendingConnection();
        client.write("GET /devtools/browser/x HTTP/1.1\r\nUpgrade: websocket\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(serverEnd->bytesAvailable() > 0, 5000);

        QObject owner;
        auto *socket = new RelayClientSocket(serverEnd, &owner);
        QList<QByteArray> received;
        connect(socket, &RelayClientSocket::messageReceived, this,
                [&](const WebSocketStream::Message &message) { received << message.payload.toByteArray(); });
        QSignalSpy ended(socket, &RelayClientSocket::ended);
        QSignalSpy arrived(serverEnd, &QTcpSocket::readyRead);
        socket->accept(key);
        QByteArray answer;
        // The answer may arrive in parts, so it is gathered across tries. Frame bytes read along
        // with it stay in the answer for the pong check below.
        QTRY_VERIFY_WITH_TIMEOUT((answer += client.readAll()).contains("\r\n\r\n"), 5000);
        QVERIFY(answer.startsWith("HTTP/1.1 101"));

        // Each piece is read by the relay before the next is sent.
        for (const QByteArray &piece : pieces) {
            // Counted before the write. Without the wait, TCP could join two pieces into one read
            // and the cut under test would be lost.
            const qsizetype before = arrived.count();
            client.write(piece);
            QTRY_VERIFY_WITH_TIMEOUT(arrived.count() > before, 5000);
        }
        if (leaves) {
            client.disconnectFromHost();
            // This waits for the first ending; the comparison on the last line of the test catches
            // a second one.
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
            QVERIFY(!socket->isOpen());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(received.size(), messages.size(), 5000);
        }
        QCOMPARE(received, messages);
        if (!pong.isEmpty()) {
            QByteArray frames = answer.mid(answer.indexOf("\r\n\r\n") + 4);
            // Each try adds what has newly arrived to the same buffer, so a pong split over two
            // reads is still found.
            QTRY_VERIFY_WITH_TIMEOUT(!serverFrames(frames += client.readAll()).isEmpty(), 5000);
            QCOMPARE(serverFrames(frames).constFirst(), (QPair<int, QByteArray>{WebSocketFrame::Pong, pong}));
        }
        QCOMPARE(ended.count(), leaves ? 1 : 0);
    }
};

// Sockets and signals need only an event loop, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(RelayClientSocketTest)
#include "tst_relay_client_socket.moc"
