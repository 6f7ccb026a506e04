/*
 * Carries DevTools commands, answers and events over two non-blocking descriptors, driven by the
 * Qt event loop. send() and forward() draw ids from one counter, park the callback under its id
 * and hand the message to write(), which queues it in outgoing_ for writePending() to drain.
 * Incoming bytes go from readAvailable() through the message reader to handle(), which finds an
 * answer's callback by id or emits an event. End of file or a hard error on either descriptor ends
 * in close(), which answers whatever still waits.
 */
#include "platform/chromium/DevToolsClient.h"

#include <QJsonDocument>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString closedError = QStringLiteral("the browser's pipe has closed");

// Shaped like an error answer from the protocol, so the caller of forward() parses one format
// whether the browser answered or the pipe closed.
QJsonObject errorAnswer(int id, const QString &message) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("error"),
             QJsonObject{{QStringLiteral("code"), -32000}, {QStringLiteral("message"), message}}}};
}

void makeNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

DevToolsClient::DevToolsClient(int readFd, int writeFd, QObject *parent) : QObject(parent) {
    open(readFd, writeFd);
}

void DevToolsClient::open(int readFd, int writeFd) {
    readFd_ = readFd;
    writeFd_ = writeFd;
    // A fresh reader drops half a message left by the former pipe, which would otherwise be joined
    // to the first bytes of the new one.
    reader_ = DevToolsMessageReader();
    makeNonBlocking(readFd_);
    makeNonBlocking(writeFd_);
    readNotifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &DevToolsClient::readAvailable);
    writeNotifier_ = new QSocketNotifier(writeFd_, QSocketNotifier::Write, this);
    // A pipe with room counts as writable, so with nothing queued this notifier would fire on
    // every turn of the event loop.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &DevToolsClient::writePending);
}

DevToolsClient::~DevToolsClient() {
    close();
}

void DevToolsClient::send(const QString &method, const QJsonObject &params, const QString &sessionId,
                          Reply reply) {
    if (!isOpen()) {
        if (reply)
            reply({}, closedError);
        return;
    }
    const int id = nextId_++;
    QJsonObject message{{QStringLiteral("method"), method}};
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    if (!sessionId.isEmpty())
        message.insert(QStringLiteral("sessionId"), sessionId);
    // Stored before write(), because a failing write closes the pipe at once and close() must find
    // the callback to answer it.
    if (reply)
        waiting_.insert(id, std::move(reply));
    write(std::move(message), id);
}

void DevToolsClient::forward(QJsonObject command, Answer answered) {
    const int id = nextId_++;
    if (!isOpen()) {
        answered(errorAnswer(id, closedError));
        return;
    }
    forwarded_.insert(id, std::move(answered));
    write(std::move(command), id);
}

void DevToolsClient::write(QJsonObject message, int id) {
    // Replaces an id that a forwarded command brought along; the browser's answer carries this
    // one.
    message.insert(QStringLiteral("id"), id);
    outgoing_ += QJsonDocument(message).toJson(QJsonDocument::Compact);
    outgoing_ += '\0';
    writePending();
}

void DevToolsClient::reopen(int readFd, int writeFd) {
    // Commands sent to the former pipe get their error here, before the new one opens. nextId_
    // runs on, so the new pipe does not start again at 1.
    close();
    open(readFd, writeFd);
    emit reopened();
}

void DevToolsClient::close() {
    if (!isOpen())
        return;
    // Closing may happen inside a notifier's own signal.
    for (QSocketNotifier *notifier : {readNotifier_, writeNotifier_}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    readNotifier_ = writeNotifier_ = nullptr;
    ::close(readFd_);
    ::close(writeFd_);
    // Reset before closed() and the callbacks run: a command sent from one of them then fails at
    // once, and a nested close() returns early.
    readFd_ = writeFd_ = -1;
    outgoing_.clear();
    emit closed();
    answerWaitingWith(closedError);
}

void DevToolsClient::readAvailable() {
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(readFd_, buffer, sizeof buffer);
        if (count > 0) {
            for (const DevToolsMessageReader::Message &message :
                 reader_.read(QByteArrayView(buffer, count))) {
                if (!message.fault.isEmpty())
                    emit faultReceived(message.fault);
                else
                    handle(message.object);
                // A slot or callback run for this message may have closed the pipe; the next read
                // would then use descriptor -1.
                if (!isOpen())
                    return;
            }
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        close();
        return;
    }
}

void DevToolsClient::writePending() {
    while (!outgoing_.isEmpty()) {
        const ssize_t count = ::write(writeFd_, outgoing_.constData(), size_t(outgoing_.size()));
        if (count > 0) {
            // A pipe may take only a part: of 100000 bytes queued and 65536 taken, 34464 stay in
            // front for the next pass.
            outgoing_.remove(0, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        close();
        return;
    }
    writeNotifier_->setEnabled(!outgoing_.isEmpty());
}

void DevToolsClient::handle(const QJsonObject &message) {
    const QJsonValue id = message.value(QStringLiteral("id"));
    if (id.isDouble()) {
        // take() removes the entry before the call, so a callback runs once; an unknown id yields
        // an empty function, which tests false.
        if (const Answer answered = forwarded_.take(id.toInt())) {
            answered(message);
            return;
        }
        const Reply reply = waiting_.take(id.toInt());
        if (!reply)
            return;
        const QJsonObject error = message.value(QStringLiteral("error")).toObject();
        // The key alone marks a failure. An error lacking a message string gets a text, since an
        // empty one would read as success.
        if (message.contains(QStringLiteral("error")))
            reply({}, error.value(QStringLiteral("message"))
                          .toString(QStringLiteral("an error without a message")));
        else
            reply(message.value(QStringLiteral("result")).toObject(), QString());
        return;
    }
    const QString method = message.value(QStringLiteral("method")).toString();
    if (method.isEmpty()) {
        emit faultReceived(QStringLiteral("a message with neither an id nor a method"));
        return;
    }
    emit eventReceived(message.value(QStringLiteral("sessionId")).toString(), method,
                       message.value(QStringLiteral("params")).toObject());
}

void DevToolsClient::answerWaitingWith(const QString &error) {
    // Emptied before the callbacks run, so one that sends again does not change the table being
    // walked. QHash keeps no sending order.
    const QHash<int, Reply> waiting = std::exchange(waiting_, {});
    for (const Reply &reply : waiting)
        reply({}, error);
    const QHash<int, Answer> forwarded = std::exchange(forwarded_, {});
    for (auto it = forwarded.cbegin(); it != forwarded.cend(); ++it)
        it.value()(errorAnswer(it.key(), error));
}
