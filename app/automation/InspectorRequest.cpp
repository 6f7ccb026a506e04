/*
 * Fetches one inspector page over a plain loopback socket and hands its body, or an error, to a
 * callback. The socket is bound and its port admitted at the door before it connects; bytes then
 * gather in received_ until read() finds the answer whole. Answer, socket error and timeout all
 * end in finish(), which reports once and schedules the deletion.
 */
#include "app/automation/InspectorRequest.h"

#include "app/automation/InspectorDoor.h"

namespace {

constexpr int inspectorTimeoutMs = 5000;

} // namespace

void InspectorRequest::get(quint16 port, const QString &path, QObject *context, Done done) {
    new InspectorRequest(port, path, context, std::move(done));
}

InspectorRequest::InspectorRequest(quint16 port, const QString &path, QObject *context, Done done)
    : QObject(context), done_(std::move(done)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { finish({}, QStringLiteral("no answer in 5 s")); });
    connect(&socket_, &QTcpSocket::readyRead, this, &InspectorRequest::read);
    connect(&socket_, &QTcpSocket::disconnected, this, &InspectorRequest::read);
    // A close by the inspector is a normal end after "Connection: close", so it is left to read().
    connect(&socket_, &QAbstractSocket::errorOccurred, this, [this] {
        if (socket_.error() != QAbstractSocket::RemoteHostClosedError)
            finish({}, socket_.errorString());
    });
    // Port 0 lets the system pick a free port. It must be known and admitted before connecting, or
    // the filter would drop the attempt.
    socket_.bind(QHostAddress::LocalHost, 0);
    localPort_ = socket_.localPort();
    InspectorDoor::shared().admit(localPort_);
    socket_.connectToHost(QHostAddress::LocalHost, port);
    socket_.write("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                  "\r\nConnection: close\r\n\r\n");
    timer_.start(inspectorTimeoutMs);
}

// The answer is whole once its body has the length the head gives, or the inspector closed.
void InspectorRequest::read() {
    received_ += socket_.readAll();
    const qsizetype headEnd = received_.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (socket_.state() != QAbstractSocket::ConnectedState)
            finish({}, QStringLiteral("the answer ended before its head"));
        return;
    }
    const QByteArray head = received_.left(headEnd).toLower();
    const qsizetype lengthAt = head.indexOf("content-length:");
    const QByteArray body = received_.mid(headEnd + 4);
    const qsizetype length =
        lengthAt < 0
            ? -1
            : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toLongLong();
    // With a length of 312, 300 body bytes wait for more; with no length (-1), only the close ends
    // the body.
    if (length >= 0 ? body.size() < length : socket_.state() == QAbstractSocket::ConnectedState)
        return;
    if (!head.startsWith("http/1.1 200"))
        finish({}, QString::fromLatin1(received_.left(received_.indexOf('\r'))));
    else
        finish(length >= 0 ? body.left(length) : body, {});
}

void InspectorRequest::finish(const QByteArray &body, const QString &error) {
    if (!done_)
        return;
    timer_.stop();
    InspectorDoor::shared().forget(localPort_);
    // An empty done_ marks the request as answered, so a further finish() returns at its first
    // check.
    const Done done = std::exchange(done_, {});
    socket_.disconnect(this);
    socket_.abort();
    done(body, error);
    deleteLater();
}
