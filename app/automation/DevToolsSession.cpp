#include "app/automation/DevToolsSession.h"

#include "app/automation/HttpConnection.h"
#include "app/automation/InspectorDoor.h"
#include "app/automation/WebSocketHandshake.h"
#include "core/Log.h"

#include <QJsonDocument>
#include <QTcpSocket>

#include <sys/socket.h>

namespace {

constexpr int closeWaitMs = 10000;
// Frames handed to a socket at a time while others wait.
constexpr qint64 drainBytes = 64 * 1024;
constexpr int inspectorTimeoutMs = 5000;

const QString inspectorGone = QStringLiteral("The web inspector went away.");

QByteArray text(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

DevToolsSession::DevToolsSession(QTcpSocket *client, const QByteArray &clientKey, quint16 inspectorPort,
                                 const QString &path, QObject *parent)
    : QObject(parent), client_(client), inspector_(new QTcpSocket(this)), clientKey_(clientKey), path_(path),
      protocol_(
          path.startsWith(QLatin1String("/devtools/page/")),
          [this](const QJsonObject &message) { toClient(message); },
          [this](const QJsonObject &command) { toInspector(command); }) {
    client_->setParent(this);
    connect(client_, &QTcpSocket::disconnected, this, [this] {
        end(WebSocketFrame::CloseNormal, {});
        deleteLater();
    });
    connect(client_, &QTcpSocket::bytesWritten, this, [this] { drain(client_); });
    connect(inspector_, &QTcpSocket::bytesWritten, this, [this] { drain(inspector_); });
    connect(inspector_, &QTcpSocket::connected, this, &DevToolsSession::askInspector);
    connect(inspector_, &QTcpSocket::readyRead, this, &DevToolsSession::readInspector);
    connect(inspector_, &QTcpSocket::disconnected, this,
            [this] { end(WebSocketFrame::CloseGoingAway, inspectorGone); });
    connect(inspector_, &QAbstractSocket::errorOccurred, this, [this] {
        if (open_)
            end(WebSocketFrame::CloseGoingAway, inspectorGone);
        else
            refuse(AutomationReply::error(
                502,
                QStringLiteral("The web inspector cannot be reached (%1).").arg(inspector_->errorString())));
    });
    handshakeTimer_.setSingleShot(true);
    connect(&handshakeTimer_, &QTimer::timeout, this, [this] {
        refuse(AutomationReply::error(504, QStringLiteral("The web inspector did not answer the upgrade.")));
    });
    handshakeTimer_.start(inspectorTimeoutMs);
    // From a port of its own, which the inspector's door lets through.
    inspector_->bind(QHostAddress::LocalHost, 0);
    inspectorLocalPort_ = inspector_->localPort();
    InspectorDoor::shared().admit(inspectorLocalPort_);
    inspector_->connectToHost(QHostAddress::LocalHost, inspectorPort);
}

DevToolsSession::~DevToolsSession() {
    InspectorDoor::shared().forget(inspectorLocalPort_);
}

void DevToolsSession::goAway(const QString &reason) {
    end(WebSocketFrame::CloseGoingAway, reason);
    client_->flush();
}

void DevToolsSession::askInspector() {
    // Relayed messages are small and answered one by one: each goes out at once.
    inspector_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    inspectorKey_ = WebSocketHandshake::newKey();
    inspector_->write(WebSocketHandshake::request(path_, inspector_->peerPort(), inspectorKey_));
}

void DevToolsSession::readInspectorAnswer() {
    fromInspector_.buffer += inspector_->readAll();
    const qsizetype end = fromInspector_.buffer.indexOf("\r\n\r\n");
    if (end < 0 && fromInspector_.buffer.size() <= HttpConnection::maxHeadBytes)
        return;
    const QByteArray head = fromInspector_.buffer.left(end);
    if (end < 0 || !WebSocketHandshake::accepted(head, inspectorKey_)) {
        refuse(AutomationReply::error(502, QStringLiteral("The web inspector refused the upgrade (%1).")
                                               .arg(QString::fromUtf8(head.left(head.indexOf('\r'))))));
        return;
    }
    fromInspector_.buffer.remove(0, end + 4);
    open();
}

// Before the upgrade, the client hears an HTTP answer.
void DevToolsSession::refuse(const AutomationReply &reply) {
    if (open_ || ended_)
        return;
    ended_ = true;
    handshakeTimer_.stop();
    if (client_->state() == QAbstractSocket::ConnectedState) {
        client_->write(HttpConnection::response(reply, false));
        client_->disconnectFromHost();
    }
    inspector_->abort();
    QTimer::singleShot(closeWaitMs, this, &QObject::deleteLater);
}

void DevToolsSession::open() {
    if (ended_)
        return;
    open_ = true;
    handshakeTimer_.stop();
    const qsizetype headEnd = client_->peek(HttpConnection::maxHeadBytes + 4).indexOf("\r\n\r\n");
    client_->skip(headEnd + 4);
    client_->write(WebSocketHandshake::switching(clientKey_));
    client_->flush();
    connect(client_, &QTcpSocket::readyRead, this, &DevToolsSession::readClient);
    readClient();
    readFrames(inspector_, fromInspector_, false);
}

void DevToolsSession::readClient() {
    readFrames(client_, fromClient_, true);
}

void DevToolsSession::readInspector() {
    if (open_)
        readFrames(inspector_, fromInspector_, false);
    else
        readInspectorAnswer();
}

// Every whole frame read is relayed from where it lies; an unfinished one waits for its bytes.
void DevToolsSession::readFrames(QTcpSocket *socket, Incoming &incoming, bool clientSide) {
    if (incoming.buffer.isEmpty())
        incoming.buffer = socket->readAll();
    else
        incoming.buffer += socket->readAll();
    qsizetype used = 0;
    while (!ended_) {
        const WebSocketFrame frame =
            WebSocketFrame::read(QByteArrayView(incoming.buffer).sliced(used), maxMessageBytes(clientSide));
        if (frame.status == WebSocketFrame::Status::Incomplete)
            break;
        if (frame.status == WebSocketFrame::Status::Malformed) {
            end(WebSocketFrame::CloseProtocolError, frame.fault);
            break;
        }
        if (frame.status == WebSocketFrame::Status::TooLarge) {
            endTooLarge(clientSide);
            break;
        }
        if (frame.masked != clientSide) {
            end(WebSocketFrame::CloseProtocolError,
                clientSide ? QStringLiteral("A client's frames must be masked.")
                           : QStringLiteral("The web inspector masked its frames."));
            break;
        }
        char *start = incoming.buffer.data() + used;
        WebSocketFrame::unmask(start, frame);
        used += frame.size();
        take(frame, start, incoming, clientSide);
    }
    if (used == incoming.buffer.size())
        incoming.buffer.clear();
    else
        incoming.buffer.remove(0, used);
}

// A client's frame passed on whole is masked anew, once the relay has read it.
void DevToolsSession::take(const WebSocketFrame &frame, char *bytes, Incoming &incoming, bool clientSide) {
    const QByteArrayView payload(bytes + frame.headSize, frame.payloadSize);
    if (frame.isControl()) {
        control(frame.opcode, payload, clientSide);
        return;
    }
    if ((frame.opcode == WebSocketFrame::Continuation) != incoming.gathering) {
        end(WebSocketFrame::CloseProtocolError,
            incoming.gathering ? QStringLiteral("A message began before the last one ended.")
                               : QStringLiteral("A continuation frame continues no message."));
        return;
    }
    QTcpSocket *to = clientSide ? inspector_ : client_;
    if (frame.final && !incoming.gathering) {
        if (!admit(frame.opcode, payload, clientSide))
            return;
        if (clientSide)
            WebSocketFrame::remask(bytes, frame);
        send(to, QByteArrayView(bytes, frame.size()));
        return;
    }
    // Fragments are rare: they are gathered, and the message goes on as one frame.
    if (!incoming.gathering)
        incoming.opcode = frame.opcode;
    incoming.gathering = !frame.final;
    incoming.message += payload;
    if (incoming.message.size() > maxMessageBytes(clientSide)) {
        endTooLarge(clientSide);
        return;
    }
    if (!frame.final)
        return;
    const QByteArray message = std::exchange(incoming.message, {});
    if (admit(incoming.opcode, message, clientSide))
        send(to, WebSocketFrame::make(incoming.opcode, message, clientSide));
}

// The inspector is the engine's own and may send more (a large screenshot), but not without bound.
qint64 DevToolsSession::maxMessageBytes(bool clientSide) {
    return clientSide ? maxClientMessageBytes : maxBufferedBytes;
}

void DevToolsSession::endTooLarge(bool clientSide) {
    end(WebSocketFrame::CloseTooBig,
        clientSide ? QStringLiteral("A message is larger than 16 MB.")
                   : QStringLiteral("The web inspector sent a message larger than 64 MB."));
}

// Whether a whole message goes on as it came; what the protocol keeps, or a message that breaks
// it, does not (the latter ends the session).
bool DevToolsSession::admit(quint8 opcode, QByteArrayView message, bool clientSide) {
    if (opcode != WebSocketFrame::Text) {
        if (clientSide)
            end(WebSocketFrame::CloseUnsupportedData,
                QStringLiteral("The DevTools protocol is carried in text frames only."));
        return !clientSide;
    }
    if (!WebSocketFrame::isUtf8(message)) {
        end(WebSocketFrame::CloseWrongData,
            clientSide ? QStringLiteral("A text message is not UTF-8.")
                       : QStringLiteral("The web inspector sent a text message that is not UTF-8."));
        return false;
    }
    const DevToolsProtocol::Verdict verdict =
        clientSide ? protocol_.fromClient(message) : protocol_.fromInspector(message);
    if (verdict == DevToolsProtocol::Verdict::NotACommand)
        end(WebSocketFrame::CloseWrongData, QStringLiteral("A command must be a JSON object."));
    return verdict == DevToolsProtocol::Verdict::PassOn;
}

void DevToolsSession::control(quint8 opcode, QByteArrayView payload, bool clientSide) {
    if (opcode == WebSocketFrame::Ping) {
        send(clientSide ? client_ : inspector_,
             WebSocketFrame::make(WebSocketFrame::Pong, payload, !clientSide));
        return;
    }
    if (opcode != WebSocketFrame::Close)
        return;
    if (clientSide)
        closedByClient(payload);
    else
        end(WebSocketFrame::CloseGoingAway, inspectorGone);
}

void DevToolsSession::closedByClient(QByteArrayView payload) {
    const WebSocketFrame::CloseAnswer answer = WebSocketFrame::closeAnswer(payload);
    end(answer.code, answer.fault);
}

void DevToolsSession::toClient(const QJsonObject &message) {
    send(client_, WebSocketFrame::make(WebSocketFrame::Text, text(message), false));
}

void DevToolsSession::toInspector(const QJsonObject &command) {
    send(inspector_, WebSocketFrame::make(WebSocketFrame::Text, text(command), true));
}

// Behind what waits for that side, when anything does, up to the limit.
void DevToolsSession::send(QTcpSocket *to, QByteArrayView frame) {
    if (ended_)
        return;
    Outgoing &waiting = to == client_ ? toClient_ : toInspector_;
    if (!waiting.frames.isEmpty() || to->bytesToWrite() > 0) {
        waiting.frames.append(frame.toByteArray());
        waiting.bytes += frame.size();
        if (waiting.bytes > maxBufferedBytes)
            end(WebSocketFrame::ClosePolicyViolated,
                to == client_
                    ? QStringLiteral("The client reads too slowly: more than 64 MB waited to be sent to it.")
                    : QStringLiteral("The web inspector reads too slowly: more than 64 MB waited to be "
                                     "sent to it."));
        return;
    }
    put(to, frame);
}

// Straight to the system while nothing waits before it: the socket's buffered write switches its
// write notifier on and off for every frame, which wakes this thread's event loop twice more per message.
void DevToolsSession::put(QTcpSocket *to, QByteArrayView frame) {
    qsizetype sent = 0;
    if (to->bytesToWrite() == 0 && to->state() == QAbstractSocket::ConnectedState)
        sent = std::max<qsizetype>(0, ::send(int(to->socketDescriptor()), frame.data(), size_t(frame.size()),
                                             MSG_NOSIGNAL | MSG_DONTWAIT));
    if (sent < frame.size())
        to->write(frame.data() + sent, frame.size() - sent);
}

void DevToolsSession::drain(QTcpSocket *to) {
    Outgoing &waiting = to == client_ ? toClient_ : toInspector_;
    while (!waiting.frames.isEmpty() && to->bytesToWrite() < drainBytes) {
        const QByteArray frame = waiting.frames.takeFirst();
        waiting.bytes -= frame.size();
        to->write(frame);
    }
}

void DevToolsSession::end(quint16 code, const QString &reason) {
    if (!open_)
        refuse(AutomationReply::error(502, inspectorGone));
    if (ended_)
        return;
    ended_ = true;
    if (!reason.isEmpty())
        Log::write(QStringLiteral("DevTools relay: a connection closed: %1").arg(reason));
    toClient_ = {};
    toInspector_ = {};
    if (client_->state() == QAbstractSocket::ConnectedState) {
        put(client_, WebSocketFrame::close(code, reason, false));
        client_->disconnectFromHost();
    }
    if (inspector_->state() == QAbstractSocket::ConnectedState) {
        put(inspector_, WebSocketFrame::close(WebSocketFrame::CloseNormal, {}, true));
        inspector_->disconnectFromHost();
    }
    // Gone once both sides have read their close, or after a while when one does not.
    QTimer::singleShot(closeWaitMs, this, &QObject::deleteLater);
}
