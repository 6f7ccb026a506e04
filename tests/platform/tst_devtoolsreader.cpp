// The DevTools pipe's reader: the stream cut anywhere, several messages in one read, garbage between
// them and a message past the size kept all come out as messages or faults, in order.
#include "platform/chromium/DevToolsMessageReader.h"

#include <QTest>

namespace {

// Each outcome as "id N", "method M" or "fault".
QStringList outcomes(DevToolsMessageReader &reader, const QList<QByteArray> &reads) {
    // The results of the reads are joined into one list, so a row states what came out and in
    // which order, but not which read produced it.
    QStringList seen;
    for (const QByteArray &bytes : reads)
        for (const DevToolsMessageReader::Message &message : reader.read(bytes)) {
            // The fault is looked at first, since a faulty message has no object worth reading. An
            // answer is known by its id; what has none is taken as an event.
            if (!message.fault.isEmpty())
                seen << QStringLiteral("fault");
            else if (message.object.contains(QStringLiteral("id")))
                seen << QStringLiteral("id %1").arg(message.object.value(QStringLiteral("id")).toInt());
            else
                seen << QStringLiteral("method ") + message.object.value(QStringLiteral("method")).toString();
        }
    return seen;
}

// Neither text includes the NUL that ends a message on the pipe. The rows add it themselves, so
// that they can also leave it out.
const QByteArray reply = QByteArrayLiteral("{\"id\":1,\"result\":{}}");
const QByteArray loadEvent = QByteArrayLiteral("{\"method\":\"Page.loadEventFired\",\"params\":{}}");

} // namespace

class DevToolsReaderTest : public QObject {
    Q_OBJECT

private slots:
    void splits_data() {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("expected");
        // The bytes the reader still holds after the last read because no NUL has ended them yet.
        QTest::addColumn<qsizetype>("pending");
        const QByteArray both = reply + '\0' + loadEvent + '\0';
        QTest::newRow("one whole") << QList<QByteArray>{reply + '\0'} << QStringList{"id 1"} << qsizetype(0);
        QTest::newRow("two in one read")
            << QList<QByteArray>{both} << QStringList{"id 1", "method Page.loadEventFired"} << qsizetype(0);
        // Each read holds a single byte, so a message comes out only on the read that brings its
        // NUL.
        QList<QByteArray> bytewise;
        for (char c : both)
            bytewise << QByteArray(1, c);
        QTest::newRow("byte by byte")
            << bytewise << QStringList{"id 1", "method Page.loadEventFired"} << qsizetype(0);
        // The first read ends after 5 bytes of the reply. The second completes it and brings 9
        // bytes of the event without a NUL, so one message comes out and 9 bytes stay pending.
        QTest::newRow("cut inside, end unsent")
            << QList<QByteArray>{reply.left(5), reply.mid(5) + '\0' + loadEvent.left(9)}
            << QStringList{"id 1"} << qsizetype(9);
        // A NUL with nothing before it ends an empty message, which counts as a fault and is not
        // skipped.
        QTest::newRow("nul alone") << QList<QByteArray>{reply + '\0', QByteArray(1, '\0')}
                                   << QStringList{"id 1", "fault"} << qsizetype(0);
        QTest::newRow("garbage between")
            << QList<QByteArray>{reply + '\0' + "\xff\xfe not json" + '\0' + loadEvent + '\0'}
            << QStringList{"id 1", "fault", "method Page.loadEventFired"} << qsizetype(0);
        // Both texts are valid JSON, but a message must be an object, so each gives its own fault
        // and the reply after them is still read.
        QTest::newRow("json that is no object")
            << QList<QByteArray>{QByteArrayLiteral("[1,2]") + '\0' + "\"text\"" + '\0' + reply + '\0'}
            << QStringList{"fault", "fault", "id 1"} << qsizetype(0);
    }
    void splits() {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, expected);
        QFETCH(qsizetype, pending);
        DevToolsMessageReader reader;
        QCOMPARE(outcomes(reader, reads), expected);
        QCOMPARE(reader.pendingBytes(), pending);
    }

    // A message past the size kept is one fault, however many reads it spans; memory stays bounded
    // and the message after it is read.
    void hugeMessage() {
        DevToolsMessageReader reader;
        // 16 MiB without a NUL, so the chunks sent in the loop together form a single unfinished
        // message.
        const QByteArray chunk(16 * 1024 * 1024, 'x');
        QStringList seen;
        // The test is "at most", so the total always ends above the limit. If the limit were
        // exactly two chunks, the loop would run for 0, 1 and 2 chunks sent and so send three.
        for (qsizetype sent = 0; sent <= DevToolsMessageReader::maximumMessageBytes; sent += chunk.size()) {
            seen << outcomes(reader, {chunk});
            QVERIFY(reader.pendingBytes() <= DevToolsMessageReader::maximumMessageBytes);
        }
        // The leading NUL ends the oversized message. It must not bring a second fault, and the
        // reply behind it must be read as usual.
        seen << outcomes(reader, {QByteArray(1, '\0') + reply + '\0'});
        QCOMPARE(seen, (QStringList{"fault", "id 1"}));
        QCOMPARE(reader.pendingBytes(), 0);
    }

    // A large message within the size, as a screenshot is, arrives whole.
    void largeMessage() {
        DevToolsMessageReader reader;
        const QByteArray data(8 * 1024 * 1024, 'A');
        const QByteArray message = "{\"id\":7,\"result\":{\"data\":\"" + data + "\"}}" + '\0';
        std::vector<DevToolsMessageReader::Message> read;
        // The last piece is cut to what is left. The 8 MiB of data alone fill 128 pieces, and the
        // JSON around them takes one more.
        for (qsizetype at = 0; at < message.size(); at += 65536)
            for (auto &one : reader.read(
                     QByteArrayView(message).sliced(at, std::min<qsizetype>(65536, message.size() - at))))
                read.push_back(std::move(one));
        QCOMPARE(read.size(), size_t(1));
        QCOMPARE(read.front()
                     .object.value(QStringLiteral("result"))
                     .toObject()
                     .value(QStringLiteral("data"))
                     .toString()
                     .size(),
                 data.size());
    }
};

QTEST_GUILESS_MAIN(DevToolsReaderTest)
#include "tst_devtoolsreader.moc"
