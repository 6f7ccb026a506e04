/*
 * Starts the program under test as a child process, then talks to its endpoint with hand-built
 * HTTP. The port that launch() reads from the child's standard error goes into request(), which
 * only builds the bytes, and into exchange(), which sends them and waits for one answer. Keeping
 * the two apart lets a test send malformed bytes. Nothing is kept between calls, and each complete
 * answer passes through judge() before the test sees it.
 */
#include "AutomationClient.h"

#include "SchemaConformance.h"
#include "TestApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

// A body that is not JSON, or whose top level is not an object, gives an empty object.
QJsonObject AutomationClient::Reply::json() const {
    return QJsonDocument::fromJson(body).object();
}

quint16 AutomationClient::launch(QProcess &process, const QString &home, const QStringList &more) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMO_AUTOMATION_TOKEN"), QString::fromLatin1(token));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LUMO_DEBUG_EXECUTABLE),
                  QStringList{"--headless", "--automation", "0", "--app", TestApplication::fixtureAppDir(),
                              "--home", home} +
                      more);
    if (!process.waitForStarted())
        return 0;
    static const QRegularExpression line(
        QStringLiteral("Automation: http://127\\.0\\.0\\.1:(\\d+)/ token (\\S+)"));
    QString err;
    QElapsedTimer clock;
    clock.start();
    // Ends early when the child exits, so a failed start does not cost the full 30 s.
    while (clock.elapsed() < 30000 && process.state() == QProcess::Running) {
        // This waits on the current read channel, standard output by default, while the line is
        // expected on standard error. The short wait keeps standard error polled about every 100
        // ms.
        process.waitForReadyRead(100);
        // Output arrives in pieces, so it is gathered and the whole of it searched each time.
        err += QString::fromUtf8(process.readAllStandardError());
        const auto match = line.match(err);
        if (match.hasMatch())
            return match.captured(2).toLatin1() == token ? quint16(match.captured(1).toUInt()) : 0;
    }
    return 0;
}

namespace {

// Every answer a test sees is held to the schema: one that strays fails the test that got it.
void judge(const QByteArray &raw, const AutomationClient::Reply &reply) {
    const QList<QByteArray> requestLine = raw.left(raw.indexOf("\r\n")).split(' ');
    // A request line without exactly three parts names no method and path to look up in the
    // schema, so its answer is not judged.
    if (requestLine.size() != 3)
        return;
    const QString stray =
        SchemaConformance::answerStrays(requestLine[0], requestLine[1], reply.status, reply.body);
    // qFail() records the failure but does not leave the test, which still receives the reply.
    if (!stray.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("The answer strays from the schema: ") + stray), __FILE__,
                     __LINE__);
}

} // namespace

AutomationClient::Reply AutomationClient::exchange(quint16 port, const QByteArray &raw, int timeoutMs) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(raw);
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Waits only when nothing is buffered. A wait that times out on an open connection goes
        // round again; a closed one with nothing left to read ends the loop.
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
        // The 4 is the blank line's "\r\n\r\n": with headerEnd at 60 and a length of 20, the
        // answer is whole at 84 bytes.
        if (received.size() >= headerEnd + 4 + length) {
            Reply reply;
            // "HTTP/1.1 " takes 9 characters, so the code is at 9 to 11.
            reply.status = received.mid(9, 3).toInt();
            reply.body = received.mid(headerEnd + 4, length);
            judge(raw, reply);
            return reply;
        }
    }
    return {};
}

QByteArray AutomationClient::request(const QByteArray &method, const QByteArray &path, quint16 port,
                                     const QByteArray &body, const QList<QByteArray> &headers,
                                     bool withHost) {
    // Headers passed by a caller replace the default Authorization header instead of adding to it.
    QByteArray raw = method + ' ' + path + " HTTP/1.1\r\n";
    if (withHost)
        raw += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const QByteArray &header : headers)
        raw += header + "\r\n";
    raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return raw;
}

qint64 AutomationClient::residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // Gives 0 when the process is gone or the system has no /proc.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s*(\\d+)"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}
