/*
 * Serves scripted HTTP answers and records what was asked. Each connection gets a socket whose
 * bytes go through readFrom(), which cuts off whole requests with takeRequest(), records and
 * announces each one, then asks the responder for the answer. All of it runs on the event loop, so
 * a test has to keep that loop running, as waitForRequests() does.
 */
#include "RawHttpServer.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

namespace {

constexpr QByteArrayView headerEnd = "\r\n\r\n";

RecordedRequest parseHead(const QByteArray &head) {
    RecordedRequest request;
    const QList<QByteArray> lines = head.split('\n');
    // Splitting at the line feed leaves a carriage return, which trimmed() removes. value() gives
    // an empty array for a missing part, so a short request line leaves fields empty.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Only the first colon separates, so "Host: a:80" gives "Host" and "a:80". Lines without a
        // name before the colon are dropped.
        if (colon > 0)
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return request;
}

} // namespace

RawHttpServer::RawHttpServer(QObject *parent) : QTcpServer(parent) {
    respondAlways(response(200, QByteArrayLiteral("ok"), {{"Content-Type", "text/plain"}}));
}

bool RawHttpServer::listen() {
    // Port 0 lets the system choose a free port, which url() reads back through serverPort().
    return QTcpServer::listen(QHostAddress::LocalHost, 0);
}

QString RawHttpServer::url(const QString &pathAndQuery) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"), QString::number(serverPort()),
             pathAndQuery);
}

bool RawHttpServer::waitForRequests(int count, int timeoutMilliseconds) {
    return QTest::qWaitFor([&] { return requests_.size() >= count; }, timeoutMilliseconds);
}

QByteArray RawHttpServer::response(int status, const QByteArray &body, const Headers &headers) {
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
    for (const auto &[name, value] : headers)
        answer += name + ": " + value + "\r\n";
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return answer;
}

void RawHttpServer::incomingConnection(qintptr descriptor) {
    // This override makes the sockets itself, so nextPendingConnection() has none to offer. The
    // server is their parent, and each one also deletes itself on disconnecting.
    QTcpSocket *socket = tls_ ? new QSslSocket(this) : new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (auto *secure = qobject_cast<QSslSocket *>(socket)) {
        secure->setLocalCertificate(tls_->certificate);
        secure->setPrivateKey(tls_->key);
        connect(secure, &QSslSocket::sslErrors, secure, [secure] { secure->abort(); });
        secure->startServerEncryption();
    }
}

void RawHttpServer::readFrom(QTcpSocket *socket) {
    // A request may arrive in pieces; the unfinished rest waits in a property of its own socket,
    // so connections do not mix.
    QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
    // One read may also hold several requests, each answered in turn.
    while (auto request = takeRequest(buffer)) {
        requests_.append(*request);
        emit requestReceived(*request);
        const QByteArray answer = responder_(*request);
        // The request stays unanswered but has already been recorded.
        if (answer.isEmpty())
            continue;
        if (answerDelayMs_ > 0)
            QTimer::singleShot(answerDelayMs_, socket, [socket, answer] { socket->write(answer); });
        else
            socket->write(answer);
    }
    socket->setProperty("pending", buffer);
}

std::optional<RecordedRequest> RawHttpServer::takeRequest(QByteArray &buffer) {
    const qsizetype headEnd = buffer.indexOf(headerEnd);
    if (headEnd < 0)
        return std::nullopt;
    RecordedRequest request = parseHead(buffer.left(headEnd));
    const qsizetype bodyStart = headEnd + headerEnd.size();
    const qsizetype length = request.header("Content-Length").toLongLong();
    // The buffer stays untouched until the body is complete: with the body starting at 64 and a
    // length of 10, 70 bytes wait for more, while 80 give a request and leave 6.
    if (buffer.size() < bodyStart + length)
        return std::nullopt;
    request.body = buffer.mid(bodyStart, length);
    request.raw = buffer.left(bodyStart + length);
    buffer.remove(0, bodyStart + length);
    return request;
}
