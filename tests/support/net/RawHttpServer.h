#pragma once

#include "RecordedRequest.h"
#include "TlsIdentity.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

// An HTTP/1.1 server on 127.0.0.1 for tests: records the exact bytes of every request and answers
// each with the bytes its responder returns (keep-alive; the answer must carry its own framing,
// as response() does). With a TLS identity it speaks HTTPS.
class RawHttpServer : public QTcpServer {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Responder = std::function<QByteArray(const RecordedRequest &request)>;

    explicit RawHttpServer(QObject *parent = nullptr);

    // Before listen(): serve HTTPS with this certificate.
    void useTls(const TlsIdentity &identity) { tls_ = identity; }
    // Listens on 127.0.0.1 at a free port.
    bool listen();
    // "http://127.0.0.1:PORT" followed by the path (and query) given.
    QString url(const QString &pathAndQuery = QStringLiteral("/")) const;

    // Every request gets "200 ok" until a responder is set.
    void setResponder(Responder responder) { responder_ = std::move(responder); }
    void respondAlways(const QByteArray &answer) {
        responder_ = [answer](const RecordedRequest &) { return answer; };
    }

    // Every answer goes out that long after its request came in, as from a distant server.
    void setAnswerDelay(int milliseconds) { answerDelayMs_ = milliseconds; }

    const QList<RecordedRequest> &requests() const { return requests_; }
    RecordedRequest lastRequest() const { return requests_.isEmpty() ? RecordedRequest() : requests_.last(); }
    // Runs the event loop until that many requests have come in.
    bool waitForRequests(int count, int timeoutMilliseconds = 5000);

    // A complete answer with Content-Length; headers go out in the order given.
    static QByteArray response(int status, const QByteArray &body = {}, const Headers &headers = {});
    // A responder's answer that leaves the request unanswered and the connection open.
    static QByteArray noAnswer() { return {}; }

signals:
    void requestReceived(const RecordedRequest &request);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readFrom(QTcpSocket *socket);
    std::optional<RecordedRequest> takeRequest(QByteArray &buffer);

    std::optional<TlsIdentity> tls_;
    Responder responder_;
    int answerDelayMs_ = 0;
    QList<RecordedRequest> requests_;
};
