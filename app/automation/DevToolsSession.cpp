/*
 * Carries one DevTools client's WebSocket to the engine's inspector and back. The session connects
 * to the inspector and upgrades there first; only then does open() accept the client's own
 * upgrade, and until that point failures reach the client as HTTP replies through refuse().
 * Afterwards readFrames() cuts both streams into frames, and take() and relay() lead text messages
 * to fromClient() or fromInspector(), which pass most bytes on untouched but hide the spare web
 * view, answer some commands and imitate browser-wide downloads. send(), put() and drain() keep
 * the order of outgoing frames, and end() closes both sides once.
 */
#include "app/automation/DevToolsSession.h"

#include "app/automation/HttpConnection.h"
#include "core/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtEndian>

#include <sys/socket.h>

namespace {

// How long an ended session may live on while its sockets finish closing, before it deletes
// itself.
constexpr int closeWaitMs = 10000;
// Frames handed to a socket at a time while others wait.
constexpr qint64 drainBytes = 64 * 1024;
constexpr int inspectorTimeoutMs = 5000;
// Close codes of the WebSocket protocol (RFC 6455), sent to the client with the reason.
constexpr quint16 closeNormal = 1000;
constexpr quint16 closeGoingAway = 1001;
constexpr quint16 closeProtocolError = 1002;
constexpr quint16 closeUnsupportedData = 1003;
constexpr quint16 closeWrongData = 1007;
constexpr quint16 closePolicyViolated = 1008;
constexpr quint16 closeTooBig = 1009;

// A target whose URL contains this text is the spare one; no other sign of it is used.
const QString spareMark = QStringLiteral("lumo-debug-spare-web-view");
const QString inspectorGone = QStringLiteral("The web inspector went away.");

// Commands the engine refuses that a browser with one default context accepts with nothing to say.
const QSet<QString> &answeredHere() {
    static const QSet<QString> methods{QStringLiteral("Browser.setDownloadBehavior")};
    return methods;
}

// Commands that end the engine's process here (its synthetic gestures have no target in a Qt view).
bool endsTheEngine(const QString &method) {
    static const QSet<QString> methods{QStringLiteral("Input.synthesizePinchGesture"),
                                       QStringLiteral("Input.synthesizeScrollGesture"),
                                       QStringLiteral("Input.synthesizeTapGesture")};
    return methods.contains(method);
}

QJsonObject refusal(const QString &method) {
    return {{QStringLiteral("code"), -32000},
            {QStringLiteral("message"),
             method + QStringLiteral(" is not available in lumo-debug (the web engine "
                                     "would end on it); send Input.dispatchTouchEvent, or "
                                     "use lumo.tap and lumo.swipe.")}};
}

QByteArray text(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Reads the bytes in place without a copy, which holds because parsing is over before this
// returns. Broken JSON and anything other than an object give an empty object.
QJsonObject parsed(QByteArrayView message) {
    return QJsonDocument::fromJson(QByteArray::fromRawData(message.data(), message.size())).object();
}

QJsonObject targetInfo(const QJsonObject &message) {
    return message.value(QStringLiteral("params")).toObject().value(QStringLiteral("targetInfo")).toObject();
}

// Lines are cut at the line feed, and trimming takes off the carriage return left behind. The name
// is compared without regard to case; the first match counts, and a missing header gives an empty
// value.
QByteArray headerValue(const QByteArray &head, const QByteArray &name) {
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

// Starts the connection to the inspector at once, while the client still waits for the answer to
// its upgrade. Both sockets are children of the session and go with it.
DevToolsSession::DevToolsSession(QTcpSocket *client, const QByteArray &clientKey, quint16 inspectorPort,
                                 const QString &path, QObject *parent)
    : QObject(parent), client_(client), inspector_(new QTcpSocket(this)), clientKey_(clientKey), path_(path) {
    client_->setParent(this);
    // With the client gone, only the inspector is left to close, and the session need not wait out
    // closeWaitMs.
    connect(client_, &QTcpSocket::disconnected, this, [this] {
        end(closeNormal, {});
        deleteLater();
    });
    connect(client_, &QTcpSocket::bytesWritten, this, [this] { drain(client_); });
    connect(inspector_, &QTcpSocket::bytesWritten, this, [this] { drain(inspector_); });
    connect(inspector_, &QTcpSocket::connected, this, &DevToolsSession::askInspector);
    connect(inspector_, &QTcpSocket::readyRead, this, &DevToolsSession::readInspector);
    connect(inspector_, &QTcpSocket::disconnected, this, [this] { end(closeGoingAway, inspectorGone); });
    // The same failure is told in two ways: as a close frame once the client speaks WebSocket, as
    // an HTTP reply before that.
    connect(inspector_, &QAbstractSocket::errorOccurred, this, [this] {
        if (open_)
            end(closeGoingAway, inspectorGone);
        else
            refuse(AutomationReply::error(
                502,
                QStringLiteral("The web inspector cannot be reached (%1).").arg(inspector_->errorString())));
    });
    handshakeTimer_.setSingleShot(true);
    connect(&handshakeTimer_, &QTimer::timeout, this, [this] {
        refuse(AutomationReply::error(504, QStringLiteral("The web inspector did not answer the upgrade.")));
    });
    // One limit covers both steps, connecting and the answer to the upgrade; refuse() and open()
    // stop it.
    handshakeTimer_.start(inspectorTimeoutMs);
    inspector_->connectToHost(QHostAddress::LocalHost, inspectorPort);
}

DevToolsSession::~DevToolsSession() = default;

// For when the session's thread is about to stop: the flush pushes out what the socket still
// buffers, since no event loop may run later to do it. A session that is not open yet gets an HTTP
// refusal through end().
void DevToolsSession::goAway(const QString &reason) {
    end(closeGoingAway, reason);
    client_->flush();
}

bool DevToolsSession::isSpare(const QString &url) {
    return url.contains(spareMark);
}

// The answer that WebSocket prescribes for a key. It is used in both directions: to accept the
// client's key and to check what the inspector made of ours.
QByteArray DevToolsSession::acceptKey(const QByteArray &key) {
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
        .toBase64();
}

void DevToolsSession::askInspector() {
    // Relayed messages are small and answered one by one: each goes out at once.
    inspector_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The key is 16 random bytes, filled as four 32-bit numbers. It is the session's own and not
    // the client's, as these are two separate handshakes.
    QByteArray nonce(16, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), 4);
    inspectorKey_ = nonce.toBase64();
    inspector_->write("GET " + path_.toUtf8() +
                      " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(inspector_->peerPort()) +
                      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13"
                      "\r\nSec-WebSocket-Key: " +
                      inspectorKey_ + "\r\n\r\n");
}

void DevToolsSession::readInspectorAnswer() {
    fromInspector_.buffer += inspector_->readAll();
    // The head may come in pieces, so this returns and waits for more until the blank line is
    // there; a head that grows past the limit without one is refused.
    const qsizetype end = fromInspector_.buffer.indexOf("\r\n\r\n");
    if (end < 0 && fromInspector_.buffer.size() <= HttpConnection::maxHeadBytes)
        return;
    const QByteArray head = fromInspector_.buffer.left(end);
    if (end < 0 || !head.startsWith("HTTP/1.1 101") ||
        headerValue(head, "sec-websocket-accept") != acceptKey(inspectorKey_)) {
        refuse(AutomationReply::error(502, QStringLiteral("The web inspector refused the upgrade (%1).")
                                               .arg(QString::fromUtf8(head.left(head.indexOf('\r'))))));
        return;
    }
    // Frames may have arrived right behind the head; they stay in the buffer for open() to read.
    fromInspector_.buffer.remove(0, end + 4);
    open();
}

// Before the upgrade, the client hears an HTTP answer.
void DevToolsSession::refuse(const AutomationReply &reply) {
    if (open_ || ended_)
        return;
    // Set before the sockets are touched: abort() can emit disconnected, which leads through end()
    // back to this method, and the second call must do nothing.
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
    // The client's request head still lies unread in its socket. It is only looked at to find its
    // end and then skipped: with the blank line at 200, 204 bytes go, and frames sent right behind
    // them stay to be read.
    const qsizetype headEnd = client_->peek(HttpConnection::maxHeadBytes + 4).indexOf("\r\n\r\n");
    client_->skip(headEnd + 4);
    client_->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Accept: " +
                   acceptKey(clientKey_) + "\r\n\r\n");
    // Empties the socket's buffer where it can, so that the first frames need not queue behind the
    // head in send().
    client_->flush();
    // Connected only now, so that nothing of the client's is read before the upgrade. Bytes that
    // came earlier raise no new signal, so both sides are read once by hand.
    connect(client_, &QTcpSocket::readyRead, this, &DevToolsSession::readClient);
    readClient();
    readFrames(inspector_, fromInspector_, false);
}

void DevToolsSession::readClient() {
    readFrames(client_, fromClient_, true);
}

// The inspector's bytes are an HTTP answer until the session is open, and frames from then on.
void DevToolsSession::readInspector() {
    if (open_)
        readFrames(inspector_, fromInspector_, false);
    else
        readInspectorAnswer();
}

// Every whole frame read is relayed from where it lies; an unfinished one waits for its bytes.
void DevToolsSession::readFrames(QTcpSocket *socket, Incoming &incoming, bool clientSide) {
    // With nothing left over, the new bytes are taken as they are and not appended, which spares a
    // copy.
    if (incoming.buffer.isEmpty())
        incoming.buffer = socket->readAll();
    else
        incoming.buffer += socket->readAll();
    // Counts the bytes of frames already handled. Of 300 bytes holding frames of 120 and 100, it
    // ends at 220 and the last 80 wait for the next read.
    qsizetype used = 0;
    // take() may end the session, so this is checked before each frame; frames behind a close are
    // not handled.
    while (!ended_) {
        const WebSocketFrame frame =
            WebSocketFrame::read(QByteArrayView(incoming.buffer).sliced(used), maxMessageBytes(clientSide));
        if (frame.status == WebSocketFrame::Status::Incomplete)
            break;
        if (frame.status == WebSocketFrame::Status::Malformed) {
            end(closeProtocolError, frame.fault);
            break;
        }
        if (frame.status == WebSocketFrame::Status::TooLarge) {
            endTooLarge(clientSide);
            break;
        }
        // WebSocket demands a mask from clients and forbids it to servers, so the mask must agree
        // with the side the frame came from.
        if (frame.masked != clientSide) {
            end(closeProtocolError, clientSide ? QStringLiteral("A client's frames must be masked.")
                                               : QStringLiteral("The web inspector masked its frames."));
            break;
        }
        char *start = incoming.buffer.data() + used;
        // Works in the buffer itself, and take() gets a view of the same bytes. The buffer must
        // therefore stay unchanged until take() returns, which is why used bytes are removed only
        // after the loop.
        WebSocketFrame::unmask(start, frame);
        used += frame.size();
        take(frame, QByteArrayView(start, frame.size()), incoming, clientSide);
    }
    if (used == incoming.buffer.size())
        incoming.buffer.clear();
    else
        incoming.buffer.remove(0, used);
}

void DevToolsSession::take(const WebSocketFrame &frame, QByteArrayView bytes, Incoming &incoming,
                           bool clientSide) {
    const QByteArrayView payload = bytes.sliced(frame.headSize);
    // Control frames may stand between the fragments of a message, so they are handled first and
    // leave the gathering as it is.
    if (frame.isControl()) {
        control(frame.opcode, payload, clientSide);
        return;
    }
    // A continuation is right exactly when a message is being gathered: a text frame in the middle
    // of one breaks the rule, and so does a continuation with none begun.
    if ((frame.opcode == WebSocketFrame::Continuation) != incoming.gathering) {
        end(closeProtocolError, incoming.gathering
                                    ? QStringLiteral("A message began before the last one ended.")
                                    : QStringLiteral("A continuation frame continues no message."));
        return;
    }
    // The usual case, a message in one frame, goes on without being copied or built anew.
    if (frame.final && !incoming.gathering) {
        relay(frame.opcode, payload, bytes, clientSide);
        return;
    }
    // Fragments are rare: they are gathered, and the message goes on as one frame.
    if (!incoming.gathering)
        incoming.opcode = frame.opcode;
    // The kind of message stands only in its first fragment, so it was kept above; the later ones
    // say just whether more will come.
    incoming.gathering = !frame.final;
    incoming.message += payload;
    // Each fragment has passed the limit by itself, but their sum has not: two of 10 MB from a
    // client are each within 16 MB and fail here at the second.
    if (incoming.message.size() > maxMessageBytes(clientSide)) {
        endTooLarge(clientSide);
        return;
    }
    if (!frame.final)
        return;
    // Emptied before the message goes on, so that the next one starts from nothing. The new frame
    // is masked when it goes to the inspector, where this session is the client.
    const QByteArray message = std::exchange(incoming.message, {});
    relay(incoming.opcode, message, WebSocketFrame::make(incoming.opcode, message, clientSide), clientSide);
}

// The inspector is the engine's own and may send more (a large screenshot), but not without bound.
qint64 DevToolsSession::maxMessageBytes(bool clientSide) {
    return clientSide ? maxClientMessageBytes : maxBufferedBytes;
}

void DevToolsSession::endTooLarge(bool clientSide) {
    end(closeTooBig, clientSide ? QStringLiteral("A message is larger than 16 MB.")
                                : QStringLiteral("The web inspector sent a message larger than 64 MB."));
}

// Text goes through the two filters. A binary message from the client ends the session, while one
// from the inspector is passed on as it is.
void DevToolsSession::relay(quint8 opcode, QByteArrayView message, QByteArrayView frame, bool clientSide) {
    if (opcode == WebSocketFrame::Text)
        clientSide ? fromClient(message, frame) : fromInspector(message, frame);
    else if (clientSide)
        end(closeUnsupportedData, QStringLiteral("The DevTools protocol is carried in text frames only."));
    else
        send(client_, frame);
}

// Control frames concern one connection and are not relayed: a ping is answered to the side that
// sent it, and a pong is dropped.
void DevToolsSession::control(quint8 opcode, QByteArrayView payload, bool clientSide) {
    if (opcode == WebSocketFrame::Ping) {
        // The mask follows the receiver: a pong to the inspector is masked, one to the client is
        // not.
        send(clientSide ? client_ : inspector_,
             WebSocketFrame::make(WebSocketFrame::Pong, payload, !clientSide));
        return;
    }
    if (opcode != WebSocketFrame::Close)
        return;
    if (!clientSide) {
        end(closeGoingAway, inspectorGone);
        return;
    }
    // The first two bytes of a close are its code, high byte first: 0x03 0xE9 is 1001. A close
    // without a code is answered as a normal one.
    end(payload.size() >= 2 ? qFromBigEndian<quint16>(payload.data()) : closeNormal, {});
}

// The search for words is a cheap first sieve. It may also hit a word inside some argument; the
// command is then parsed, found to need nothing and sent on in its original frame.
void DevToolsSession::fromClient(QByteArrayView message, QByteArrayView frame) {
    // Only the few commands that the relay looks at are read; the rest pass as they came.
    if (message.contains("Browser.") || message.contains("Target.") || message.contains("Input.synthesize")) {
        const QJsonObject command = parsed(message);
        // Broken JSON, an array and an empty object all look the same here and end the session.
        if (command.isEmpty()) {
            end(closeWrongData, QStringLiteral("A command must be a JSON object."));
            return;
        }
        if (answerForEngine(command))
            return;
    }
    send(inspector_, frame);
}

// Returns true when the command was answered here and must not reach the engine. Otherwise it only
// notes what the client asked for, and the caller sends the command on.
bool DevToolsSession::answerForEngine(const QJsonObject &command) {
    const QString method = command.value(QStringLiteral("method")).toString();
    const QJsonObject params = command.value(QStringLiteral("params")).toObject();
    // A command without a session id speaks to the connection's own target; the same method inside
    // a session does not change what the relay remembers.
    const bool browserLevel = !command.contains(QStringLiteral("sessionId"));
    if (browserLevel && method == QLatin1String("Target.setDiscoverTargets"))
        clientDiscovers_ = params.value(QStringLiteral("discover")).toBool();
    if (browserLevel && method == QLatin1String("Target.setAutoAttach")) {
        autoAttach_ = params.value(QStringLiteral("autoAttach")).toBool();
        // Target events say when the spare becomes a page, so that an attaching client gets it.
        if (autoAttach_ && !discovering_) {
            // Asked for by the relay itself, perhaps without the client wanting target events;
            // concernsSpare() then drops those events while clientDiscovers_ is false.
            discovering_ = true;
            ownCommand(QStringLiteral("Target.setDiscoverTargets"), {{QStringLiteral("discover"), true}});
        }
    }
    if (browserLevel && method == QLatin1String("Browser.setDownloadBehavior"))
        keepDownloads(params);
    const bool refused = endsTheEngine(method);
    if (!refused && !answeredHere().contains(method))
        return false;
    // The client matches answers by id, and by session when the command named one, so both are
    // copied back.
    QJsonObject answer{{QStringLiteral("id"), command.value(QStringLiteral("id"))}};
    if (refused)
        answer.insert(QStringLiteral("error"), refusal(method));
    else
        answer.insert(QStringLiteral("result"), QJsonObject());
    if (command.contains(QStringLiteral("sessionId")))
        answer.insert(QStringLiteral("sessionId"), command.value(QStringLiteral("sessionId")));
    toClient(answer);
    return true;
}

void DevToolsSession::fromInspector(QByteArrayView message, QByteArrayView frame) {
    // As for the client, a search for words decides which messages are parsed. Own ids are sought
    // by their first digits, so the numbers from nextOwnId_ must begin with 15 or their answers
    // could slip through to the client; another id such as 150 is merely parsed as well.
    bool mayConcernRelay = message.contains("Target") || message.contains("targetInfos") ||
                           (!downloads_.isEmpty() && message.contains("Page.download")) ||
                           (!ownIds_.isEmpty() && message.contains("\"id\":15"));
    // Whatever comes from a hidden session carries its id in the text, so those messages are
    // caught whatever their method is.
    for (auto it = hiddenSessions_.cbegin(); !mayConcernRelay && it != hiddenSessions_.cend(); ++it)
        mayConcernRelay = message.contains(it->toLatin1());
    if (!mayConcernRelay) {
        send(client_, frame);
        return;
    }
    const QJsonObject object = parsed(message);
    // An event has no id and gives -1, which is no command of the relay's. Answers to own commands
    // stop here, as the client never sent them.
    if (ownIds_.remove(object.value(QStringLiteral("id")).toInt(-1)) || concernsSpare(object))
        return;
    // Comes before the message is sent on, so that a finished file already has its new name when
    // the client hears of it.
    reportDownload(object);
    if (object.value(QStringLiteral("result")).toObject().contains(QStringLiteral("targetInfos"))) {
        toClient(withoutSpare(object));
        return;
    }
    send(client_, frame);
}

// True when the message is about the spare (then it is not passed on), after acting on it.
bool DevToolsSession::concernsSpare(const QJsonObject &message) {
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString session = message.value(QStringLiteral("sessionId")).toString();
    // Events and answers from inside a hidden session are dropped without a closer look.
    if (hiddenSessions_.contains(session))
        return true;
    const QJsonObject info = targetInfo(message);
    const QString target = info.value(QStringLiteral("targetId")).toString();
    const bool spareNow = isSpare(info.value(QStringLiteral("url")).toString());
    if (method == QLatin1String("Target.attachedToTarget")) {
        // The id is tested besides the URL, as a target stays hidden until it is revealed.
        if (spareNow || hiddenTargets_.contains(target)) {
            hideAttached(params, session);
            return true;
        }
        const QString attached = params.value(QStringLiteral("sessionId")).toString();
        // Remembered for later: to detach the client should this target become the spare, and to
        // give the session the download behaviour.
        sessionOfTarget_.insert(target, attached);
        if (info.value(QStringLiteral("type")).toString() == QLatin1String("page"))
            applyDownloads(attached);
        return false;
    }
    if (method == QLatin1String("Target.detachedFromTarget")) {
        const QString detached = params.value(QStringLiteral("sessionId")).toString();
        sessionOfTarget_.remove(params.value(QStringLiteral("targetId")).toString());
        // For a hidden session the client was never told of the attachment or has already been
        // told of its end, so the event stops here.
        return hiddenSessions_.remove(detached);
    }
    if (method == QLatin1String("Target.targetDestroyed")) {
        const QString destroyed = params.value(QStringLiteral("targetId")).toString();
        // Dropped when the target was hidden, and also when the client did not ask for target
        // events and the relay's own request brought them.
        return hiddenTargets_.remove(destroyed) || !clientDiscovers_;
    }
    if (method != QLatin1String("Target.targetCreated") &&
        method != QLatin1String("Target.targetInfoChanged"))
        return false;
    const bool hidden = hiddenTargets_.contains(target);
    // A target seen as the spare for the first time. On a creation event, hiding it is enough,
    // because the client has not heard of it.
    if (spareNow && !hidden) {
        hiddenTargets_.insert(target);
        if (method == QLatin1String("Target.targetInfoChanged")) {
            // A page already shown became the spare: to the client it has gone.
            if (const QString attached = sessionOfTarget_.take(target); !attached.isEmpty()) {
                // Hidden before the detach is sent, so that the engine's own detach event is
                // dropped and the client gets just the one made here.
                hiddenSessions_.insert(attached);
                toClient(QJsonObject{
                    {QStringLiteral("method"), QStringLiteral("Target.detachedFromTarget")},
                    {QStringLiteral("params"), QJsonObject{{QStringLiteral("sessionId"), attached},
                                                           {QStringLiteral("targetId"), target}}}});
                ownCommand(QStringLiteral("Target.detachFromTarget"),
                           {{QStringLiteral("sessionId"), attached}});
            }
            if (clientDiscovers_)
                toClient(QJsonObject{
                    {QStringLiteral("method"), QStringLiteral("Target.targetDestroyed")},
                    {QStringLiteral("params"), QJsonObject{{QStringLiteral("targetId"), target}}}});
        }
        return true;
    }
    // The event itself is dropped, since the client would hear of a change in a target it does not
    // know; revealTarget() announces it instead.
    if (!spareNow && hidden) {
        revealTarget(info);
        return true;
    }
    // What is left is a spare that stays hidden, or an ordinary target, whose event passes only if
    // the client asked for such events.
    return hidden || !clientDiscovers_;
}

// The spare must not wait for a debugger that its client never hears of.
void DevToolsSession::hideAttached(const QJsonObject &params, const QString &outerSession) {
    const QString session = params.value(QStringLiteral("sessionId")).toString();
    // targetInfo() expects a whole message, so the parameters are wrapped in one again.
    hiddenTargets_.insert(targetInfo(QJsonObject{{QStringLiteral("params"), params}})
                              .value(QStringLiteral("targetId"))
                              .toString());
    hiddenSessions_.insert(session);
    // Sent to the session itself and before the detach, since the session can take no command once
    // it is detached.
    if (params.value(QStringLiteral("waitingForDebugger")).toBool())
        ownCommand(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, session);
    // Goes out on the session that reported the attachment, which is empty for the connection's
    // own level.
    ownCommand(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), session}},
               outerSession);
}

// The spare has become a page: the client hears of it as of a new one.
void DevToolsSession::revealTarget(const QJsonObject &info) {
    const QString target = info.value(QStringLiteral("targetId")).toString();
    // Must come before the attach command below: its event passes through concernsSpare(), which
    // would hide it again if the id were still listed.
    hiddenTargets_.remove(target);
    if (clientDiscovers_)
        toClient(QJsonObject{{QStringLiteral("method"), QStringLiteral("Target.targetCreated")},
                             {QStringLiteral("params"), QJsonObject{{QStringLiteral("targetInfo"), info}}}});
    // The earlier attachment was undone while the target was hidden, so the relay attaches anew
    // for a client that wants this automatically. The event that follows reaches the client, while
    // the command's answer does not.
    if (autoAttach_)
        ownCommand(QStringLiteral("Target.attachToTarget"),
                   {{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}});
}

// The engine takes a download behaviour per page only: the browser-wide one is kept and given to every
// page of this client, those attached now and those to come.
void DevToolsSession::keepDownloads(const QJsonObject &params) {
    downloads_ = params;
    // On a page's own connection the page is reached without a session id, so the empty session
    // stands for it.
    if (path_.startsWith(QLatin1String("/devtools/page/")))
        applyDownloads({});
    for (const QString &session : std::as_const(sessionOfTarget_))
        applyDownloads(session);
}

void DevToolsSession::applyDownloads(const QString &session) {
    // Empty means that the client has set nothing, so a newly attached page keeps the engine's
    // behaviour.
    if (downloads_.isEmpty())
        return;
    const QString behavior = downloads_.value(QStringLiteral("behavior")).toString();
    // Naming by guid is done by nameByGuid() after the download, so the engine is only told to
    // allow it. The wish for events is not passed on either, as reportDownload() meets it.
    QJsonObject params{{QStringLiteral("behavior"),
                        behavior == QLatin1String("allowAndName") ? QStringLiteral("allow") : behavior}};
    if (downloads_.contains(QStringLiteral("downloadPath")))
        params.insert(QStringLiteral("downloadPath"), downloads_.value(QStringLiteral("downloadPath")));
    ownCommand(QStringLiteral("Page.setDownloadBehavior"), params, session);
}

// A page's download as a browser reports it: named by its guid when the client asked for that, and
// told as the browser's own events when the client asked for events.
void DevToolsSession::reportDownload(const QJsonObject &message) {
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString guid = params.value(QStringLiteral("guid")).toString();
    if (method == QLatin1String("Page.downloadWillBegin")) {
        // Kept by guid, because the name is needed again when the file is complete and only this
        // event is read for it.
        suggestedNames_.insert(guid, params.value(QStringLiteral("suggestedFilename")).toString());
    } else if (method == QLatin1String("Page.downloadProgress")) {
        const QString state = params.value(QStringLiteral("state")).toString();
        // The file is renamed before its suggested name is forgotten below; any state other than
        // inProgress ends the download and drops the entry.
        if (state == QLatin1String("completed") &&
            downloads_.value(QStringLiteral("behavior")).toString() == QLatin1String("allowAndName"))
            nameByGuid(guid);
        if (state != QLatin1String("inProgress"))
            suggestedNames_.remove(guid);
    } else {
        return;
    }
    // The first four letters, Page, are replaced: Page.downloadProgress becomes
    // Browser.downloadProgress with the same parameters. The page's own event still follows from
    // the caller.
    if (downloads_.value(QStringLiteral("eventsEnabled")).toBool())
        toClient(
            QJsonObject{{QStringLiteral("method"), QString(method).replace(0, 4, QStringLiteral("Browser"))},
                        {QStringLiteral("params"), params}});
}

// The engine saved the file under its suggested name, made unique with a number when taken: the
// newest file of that name becomes the guid.
void DevToolsSession::nameByGuid(const QString &guid) {
    const QDir folder(downloads_.value(QStringLiteral("downloadPath")).toString());
    const QFileInfo suggested(suggestedNames_.value(guid));
    // For report.pdf the pattern is report*.pdf, which also finds report (1).pdf; for a.tar.gz it
    // is a.tar*.gz. A name without a suffix gives just the name and the star.
    const QString pattern = QStringLiteral("%1*%2").arg(
        suggested.completeBaseName(),
        suggested.suffix().isEmpty() ? QString() : QLatin1Char('.') + suggested.suffix());
    // Sorting by time puts the newest first. If nothing matches, no file is touched.
    const QFileInfoList saved = folder.entryInfoList({pattern}, QDir::Files, QDir::Time);
    if (!saved.isEmpty())
        QFile::rename(saved.first().filePath(), folder.filePath(guid));
}

QJsonObject DevToolsSession::withoutSpare(QJsonObject answer) const {
    QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    QJsonArray shown;
    // Both signs are tested: the URL finds a spare that no event has told of yet, the id one that
    // is already hidden.
    for (const QJsonValue &info : result.value(QStringLiteral("targetInfos")).toArray())
        if (!isSpare(info.toObject().value(QStringLiteral("url")).toString()) &&
            !hiddenTargets_.contains(info.toObject().value(QStringLiteral("targetId")).toString()))
            shown.append(info);
    result.insert(QStringLiteral("targetInfos"), shown);
    answer.insert(QStringLiteral("result"), result);
    return answer;
}

// Sends a command of the relay's own. The id is noted before sending, so that fromInspector() can
// tell the answer from those meant for the client and drop it.
int DevToolsSession::ownCommand(const QString &method, const QJsonObject &params, const QString &session) {
    const int id = nextOwnId_++;
    ownIds_.insert(id);
    QJsonObject command{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!session.isEmpty())
        command.insert(QStringLiteral("sessionId"), session);
    toInspector(command);
    return id;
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
    // While anything waits, in the queue or in the socket, a new frame must go behind it, or it
    // would overtake older ones and break their order.
    if (!waiting.frames.isEmpty() || to->bytesToWrite() > 0) {
        // Copied, because the view may point into a read buffer that changes before the frame is
        // sent.
        waiting.frames.append(frame.toByteArray());
        waiting.bytes += frame.size();
        if (waiting.bytes > maxBufferedBytes)
            end(closePolicyViolated,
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
    // Skipping the socket's buffer is right only while that buffer is empty. The call neither
    // blocks nor raises a signal for a closed peer, and its -1 on failure counts as nothing sent.
    if (to->bytesToWrite() == 0 && to->state() == QAbstractSocket::ConnectedState)
        sent = std::max<qsizetype>(0, ::send(int(to->socketDescriptor()), frame.data(), size_t(frame.size()),
                                             MSG_NOSIGNAL | MSG_DONTWAIT));
    // Of a 1000-byte frame of which the system took 600, the other 400 go through the socket's
    // buffer, which reports them with bytesWritten.
    if (sent < frame.size())
        to->write(frame.data() + sent, frame.size() - sent);
}

// Runs when the socket has written something and refills it from the queue. The socket is topped
// up only while it holds less than drainBytes, but a frame is handed over whole, however large.
void DevToolsSession::drain(QTcpSocket *to) {
    Outgoing &waiting = to == client_ ? toClient_ : toInspector_;
    while (!waiting.frames.isEmpty() && to->bytesToWrite() < drainBytes) {
        const QByteArray frame = waiting.frames.takeFirst();
        waiting.bytes -= frame.size();
        to->write(frame);
    }
}

// Closes an open session and tells both sides. Before the upgrade it comes down to refuse(), which
// sets ended_, so the rest is skipped.
void DevToolsSession::end(quint16 code, const QString &reason) {
    if (!open_)
        refuse(AutomationReply::error(502, inspectorGone));
    if (ended_)
        return;
    // Set before anything is closed, because the sockets' signals call this method again; from
    // here on send() drops what it is given.
    ended_ = true;
    if (!reason.isEmpty())
        Log::write(QStringLiteral("DevTools relay: a connection closed: %1").arg(reason));
    // Waiting frames are given up, so that the close is not held back behind them.
    toClient_ = {};
    toInspector_ = {};
    if (client_->state() == QAbstractSocket::ConnectedState) {
        // Written with put(), as send() does nothing once the session has ended.
        // disconnectFromHost() lets the socket write out its buffer before it closes.
        put(client_, WebSocketFrame::close(code, reason, false));
        client_->disconnectFromHost();
    }
    if (inspector_->state() == QAbstractSocket::ConnectedState) {
        // The inspector gets a normal close whatever the client was told, masked like all that
        // this session sends there.
        put(inspector_, WebSocketFrame::close(closeNormal, {}, true));
        inspector_->disconnectFromHost();
    }
    // Gone once both sides have read their close, or after a while when one does not.
    QTimer::singleShot(closeWaitMs, this, &QObject::deleteLater);
}
