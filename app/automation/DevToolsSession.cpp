/*
 * Joins one client's WebSocket to a WebSocket of its own on the inspector. The constructor
 * connects, askInspector() sends the upgrade, readInspectorAnswer() gathers the reply and open()
 * then accepts the client. From there fromClient() and fromInspector() pass messages across, after
 * protocol_ has had its say on the text ones. Until open_ is set a failure goes through refuse()
 * as an HTTP answer, later through end() as a WebSocket close. Both set ended_, so a session ends
 * once, whichever signals follow.
 */
#include "app/automation/DevToolsSession.h"

#include "app/automation/HttpConnection.h"
#include "app/automation/InspectorDoor.h"
#include "app/automation/RelayClientSocket.h"
#include "app/automation/WebSocketHandshake.h"

#include <QJsonDocument>
#include <QTcpSocket>

namespace {

constexpr int inspectorTimeoutMs = 5000;

const QString inspectorGone = QStringLiteral("The web inspector went away.");

QByteArray text(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What the inspector's side of the stream has to keep to: unmasked frames, as a WebSocket server
// sends them, of text or binary, up to the session's size bound.
WebSocketStream::Peer inspector() {
    return {.masks = false,
            .textOnly = false,
            .maxMessageBytes = DevToolsSession::maxInspectorMessageBytes,
            .tooLarge = QStringLiteral("The web inspector sent a message larger than 64 MB."),
            .wrongMask = QStringLiteral("The web inspector masked its frames."),
            .notUtf8 = QStringLiteral("The web inspector sent a text message that is not UTF-8."),
            .readsSlowly = QStringLiteral(
                "The web inspector reads too slowly: more than 64 MB waited to be sent to it.")};
}

} // namespace

DevToolsSession::DevToolsSession(QTcpSocket *client, const QByteArray &clientKey, quint16 inspectorPort,
                                 const QString &path, QObject *parent)
    : QObject(parent), client_(new RelayClientSocket(client, this)), inspectorSocket_(new QTcpSocket(this)),
      inspector_(new WebSocketStream(inspectorSocket_, inspector(), this)), clientKey_(clientKey),
      path_(path), protocol_(
                       path.startsWith(QLatin1String("/devtools/page/")),
                       [this](const QJsonObject &message) { toClient(message); },
                       [this](const QJsonObject &command) { toInspector(command); }) {
    // The session lives until its client has ended: a refusal or a close from the inspector's side
    // leaves the object in place, and this handler deletes it.
    connect(client_, &RelayClientSocket::ended, this, [this] {
        end(WebSocketFrame::CloseNormal, {});
        deleteLater();
    });
    connect(client_, &RelayClientSocket::messageReceived, this, &DevToolsSession::fromClient);
    connect(inspector_, &WebSocketStream::messageReceived, this, &DevToolsSession::fromInspector);
    connect(inspector_, &WebSocketStream::failed, this, &DevToolsSession::end);
    connect(inspector_, &WebSocketStream::closeReceived, this,
            [this] { end(WebSocketFrame::CloseGoingAway, inspectorGone); });
    connect(inspectorSocket_, &QTcpSocket::connected, this, &DevToolsSession::askInspector);
    connect(inspectorSocket_, &QTcpSocket::readyRead, this, &DevToolsSession::readInspectorAnswer);
    connect(inspectorSocket_, &QTcpSocket::disconnected, this,
            [this] { end(WebSocketFrame::CloseGoingAway, inspectorGone); });
    // A connection that the other side closes reports an error and then a disconnect. The first
    // one ends the session, and ended_ makes the second do nothing.
    connect(inspectorSocket_, &QAbstractSocket::errorOccurred, this, [this] {
        if (open_)
            end(WebSocketFrame::CloseGoingAway, inspectorGone);
        else
            refuse(AutomationReply::error(502, QStringLiteral("The web inspector cannot be reached (%1).")
                                                   .arg(inspectorSocket_->errorString())));
    });
    handshakeTimer_.setSingleShot(true);
    connect(&handshakeTimer_, &QTimer::timeout, this, [this] {
        refuse(AutomationReply::error(504, QStringLiteral("The web inspector did not answer the upgrade.")));
    });
    // One timer of 5 s spans both the connecting and the wait for the upgrade's answer; refuse()
    // and open() stop it.
    handshakeTimer_.start(inspectorTimeoutMs);
    // From a port of its own, which the inspector's door lets through.
    inspectorSocket_->bind(QHostAddress::LocalHost, 0);
    // Binding before connecting makes the port number known early. It must be admitted before
    // connectToHost(), since the door's filter drops the first segment from a port it does not
    // know.
    inspectorLocalPort_ = inspectorSocket_->localPort();
    InspectorDoor::shared().admit(inspectorLocalPort_);
    inspectorSocket_->connectToHost(QHostAddress::LocalHost, inspectorPort);
}

DevToolsSession::~DevToolsSession() {
    // Once the socket goes, the system may give its port to another process, which must not
    // inherit the admission.
    InspectorDoor::shared().forget(inspectorLocalPort_);
}

void DevToolsSession::goAway(const QString &reason) {
    end(WebSocketFrame::CloseGoingAway, reason);
    client_->flush();
}

void DevToolsSession::askInspector() {
    // Relayed messages are small and answered one by one: each goes out at once.
    inspectorSocket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    inspectorKey_ = WebSocketHandshake::newKey();
    inspectorSocket_->write(WebSocketHandshake::request(path_, inspectorSocket_->peerPort(), inspectorKey_));
}

void DevToolsSession::readInspectorAnswer() {
    // readyRead goes on firing after the upgrade, when the bytes are frames and belong to
    // inspector_.
    if (open_ || ended_)
        return;
    inspectorAnswer_ += inspectorSocket_->readAll();
    const qsizetype end = inspectorAnswer_.indexOf("\r\n\r\n");
    // The answer may come in pieces: wait for the blank line, but not past 16 kB without one.
    if (end < 0 && inspectorAnswer_.size() <= HttpConnection::maxHeadBytes)
        return;
    const QByteArray head = inspectorAnswer_.left(end);
    if (end < 0 || !WebSocketHandshake::accepted(head, inspectorKey_)) {
        refuse(AutomationReply::error(502, QStringLiteral("The web inspector refused the upgrade (%1).")
                                               .arg(QString::fromUtf8(head.left(head.indexOf('\r'))))));
        return;
    }
    // Frames may follow the answer in the same read. With the blank line found at 120, 124 bytes
    // go and the rest is handed to the stream by open().
    inspectorAnswer_.remove(0, end + 4);
    open();
}

// Before the upgrade, the client hears an HTTP answer.
void DevToolsSession::refuse(const AutomationReply &reply) {
    if (open_ || ended_)
        return;
    // Set before abort(), which can emit disconnected at once and so call end() from within this
    // method.
    ended_ = true;
    handshakeTimer_.stop();
    client_->refuse(reply);
    inspectorSocket_->abort();
}

void DevToolsSession::open() {
    if (ended_)
        return;
    open_ = true;
    handshakeTimer_.stop();
    // Both ways open before either side's frames are read.
    inspector_->open(std::exchange(inspectorAnswer_, {}));
    client_->accept(clientKey_);
    inspector_->readFrames();
}

// A client's message passed on whole is masked anew, once the relay has read it.
void DevToolsSession::fromClient(const WebSocketStream::Message &message) {
    if (!passesOn(protocol_.fromClient(message.payload)))
        return;
    // Without a frame to reuse, one is built around the payload. It is masked, because towards the
    // inspector this session is the WebSocket client, and a client has to mask.
    if (!message.frame) {
        inspector_->send(WebSocketFrame::make(message.opcode, message.payload, true));
        return;
    }
    WebSocketFrame::remask(message.frame, message.head);
    inspector_->send(message.wholeFrame());
}

void DevToolsSession::fromInspector(const WebSocketStream::Message &message) {
    // Binary messages skip the protocol, which reads JSON text only.
    if (message.opcode == WebSocketFrame::Text && !passesOn(protocol_.fromInspector(message.payload)))
        return;
    if (message.frame)
        client_->send(message.wholeFrame());
    else
        client_->send(WebSocketFrame::make(message.opcode, message.payload, false));
}

// What the protocol keeps does not go on; a message that breaks it ends the session.
bool DevToolsSession::passesOn(DevToolsProtocol::Verdict verdict) {
    // Both a kept message and a broken one return false, so the callers drop either; only the
    // broken one closes the session.
    if (verdict == DevToolsProtocol::Verdict::NotACommand)
        end(WebSocketFrame::CloseWrongData, QStringLiteral("A command must be a JSON object."));
    return verdict == DevToolsProtocol::Verdict::PassOn;
}

void DevToolsSession::toClient(const QJsonObject &message) {
    client_->sendText(text(message));
}

void DevToolsSession::toInspector(const QJsonObject &command) {
    inspector_->sendText(text(command));
}

// The client hears the code and the reason; the inspector's connection closes as a client's does.
void DevToolsSession::end(quint16 code, const QString &reason) {
    // Before the upgrade the client cannot read a close frame, so it gets a 502, and the given
    // code and reason are dropped. refuse() sets ended_, which stops this method at the next
    // check.
    if (!open_)
        refuse(AutomationReply::error(502, inspectorGone));
    if (ended_)
        return;
    ended_ = true;
    client_->close(code, reason);
    inspector_->close(WebSocketFrame::CloseNormal, {});
}
