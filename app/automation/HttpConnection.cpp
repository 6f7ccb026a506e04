/*
 * Drives one client socket through the states Head, Body and Answering, then back to Head or on to
 * Closing. Arriving bytes pass from readAvailable to readHead and readBody, and the finished
 * request goes out as a signal. The reply comes back through the function made by answerer, which
 * writes it and then waits for the next request or lets the connection end. served_ numbers the
 * requests handed on, which ties a late reply to its own request.
 */
#include "app/automation/HttpConnection.h"

#include "app/automation/AutomationAccess.h"

#include <QDateTime>
#include <QPointer>
#include <QTcpSocket>

namespace {

// Enough for a whole head and a slice of body; the rest waits in the system's buffer.
constexpr qint64 socketBufferBytes = 64 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

} // namespace

// Takes the socket over as a child; access is kept by reference and must outlive the connection.
HttpConnection::HttpConnection(QTcpSocket *socket, const AutomationAccess &access, QObject *parent)
    : QObject(parent), socket_(socket), access_(access) {
    socket_->setParent(this);
    socket_->setReadBufferSize(socketBufferBytes);
    // Small answers and relayed messages go out at once, not held back to fill a packet.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(idleTimeoutMs);
    connect(&idleTimer_, &QTimer::timeout, this, &HttpConnection::close);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Comes after the connects: bytes that arrived before them raise no new readyRead, so
    // waitForNext queues a read.
    waitForNext();
}

// Call it while the request is in hand, as it captures the current served_: a reply made for
// number 3 is dropped once number 4 is handed on.
AutomationAnswer HttpConnection::answerer() {
    return [connection = QPointer<HttpConnection>(this), serial = served_](const AutomationReply &reply) {
        if (!connection || connection->served_ != serial || connection->state_ != State::Answering)
            return;
        const bool keepAlive = connection->request_.keepsAlive();
        connection->write(reply, keepAlive);
        if (keepAlive)
            connection->waitForNext();
    };
}

void HttpConnection::refuse(const AutomationReply &reply) {
    write(reply, false);
}

void HttpConnection::close() {
    state_ = State::Closing;
    socket_->abort();
}

// The caller must take ownership of the returned socket. It is unparented before deleteLater, or
// it would be destroyed with this object.
QTcpSocket *HttpConnection::release() {
    idleTimer_.stop();
    state_ = State::Closing;
    disconnect(socket_, nullptr, this, nullptr);
    socket_->setReadBufferSize(0);
    socket_->setParent(nullptr);
    QTcpSocket *socket = socket_;
    deleteLater();
    return socket;
}

void HttpConnection::waitForNext() {
    state_ = State::Head;
    request_ = {};
    idleSince_ = QDateTime::currentMSecsSinceEpoch();
    // Not restarted by partial data: a slow sender gets the same time as a silent one.
    idleTimer_.start();
    // A request sent behind the last one is read on the next turn, outside the answer's caller.
    if (socket_->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::readAvailable, Qt::QueuedConnection);
}

void HttpConnection::readAvailable() {
    if (state_ == State::Head)
        readHead();
    // Not an else: readHead may just have moved to Body, and a request without a body may bring no
    // further readyRead.
    if (state_ == State::Body)
        readBody();
}

void HttpConnection::readHead() {
    // Peeking keeps the head in the socket, so an upgrade can be released unread. The 4 extra
    // bytes let a head of exactly 16384 bytes show its blank line.
    const QByteArray seen = socket_->peek(maxHeadBytes + 4);
    const qsizetype end = seen.indexOf("\r\n\r\n");
    if (end < 0 && seen.size() <= maxHeadBytes)
        return;
    if (end < 0 || end > maxHeadBytes) {
        refuse(AutomationReply::error(431, QStringLiteral("The request head is larger than 16 kB.")));
        return;
    }
    QByteArray reason;
    std::optional<HttpRequest> request = HttpRequest::parseHead(seen.left(end), &reason);
    if (!request) {
        refuse(AutomationReply::error(400, QString::fromLatin1(reason)));
        return;
    }
    if (const auto refusal = access_.check(request->headers, request->contentLength)) {
        refuse(AutomationReply::error(refusal->status, refusal->error));
        return;
    }
    trusted_ = true;
    request_ = std::move(*request);
    if (request_.asksForWebSocket()) {
        idleTimer_.stop();
        state_ = State::Answering;
        ++served_;
        emit upgradeAsked(this, request_);
        return;
    }
    socket_->skip(end + 4);
    state_ = State::Body;
}

void HttpConnection::readBody() {
    // Reads no further than the declared length: with 10 declared and 4 held, at most 6 are taken,
    // and a following request stays in the socket.
    const qint64 missing = request_.contentLength - request_.body.size();
    if (missing > 0)
        request_.body += socket_->read(missing);
    if (request_.body.size() == request_.contentLength)
        deliver();
}

void HttpConnection::deliver() {
    idleTimer_.stop();
    state_ = State::Answering;
    // Raised before the signal, so an answerer made in the slot captures this request's number.
    ++served_;
    emit received(this, request_);
}

void HttpConnection::write(const AutomationReply &reply, bool keepAlive) {
    if (state_ == State::Closing)
        return;
    socket_->write(response(reply, keepAlive));
    if (!keepAlive) {
        state_ = State::Closing;
        // disconnectFromHost sends pending bytes first; the timer aborts the socket if the client
        // doesn't take them in time.
        idleTimer_.start();
        socket_->disconnectFromHost();
    }
}

QByteArray HttpConnection::response(const AutomationReply &reply, bool keepAlive) {
    return "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) +
           "\r\nContent-Type: " + reply.contentType +
           "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
           (keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n") + reply.body;
}
