#pragma once

#include "platform/chromium/DevToolsMessageReader.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <functional>

// The DevTools protocol over a pipe pair: commands go out with an id and their reply comes to the
// callback given; events come as a signal. Writes never block the main thread; whatever the browser
// sends, the client reads on. Once the pipe has closed, every command still waiting is answered with
// an error, and later ones at once.
class DevToolsClient : public QObject {
    Q_OBJECT
public:
    // error is empty when the command succeeded.
    using Reply = std::function<void(const QJsonObject &result, const QString &error)>;
    // The whole answer message, its id the pipe's own.
    using Answer = std::function<void(const QJsonObject &answer)>;

    // Takes both file descriptors (made non-blocking here) and closes them when it ends.
    DevToolsClient(int readFd, int writeFd, QObject *parent = nullptr);
    ~DevToolsClient() override;

    // sessionId: empty for the browser itself.
    void send(const QString &method, const QJsonObject &params = {}, const QString &sessionId = {},
              Reply reply = {});
    // Sends a command made elsewhere (method, params, sessionId) under an id of the pipe's own, so
    // that ids of several senders never meet; its answer comes whole (an error once the pipe closes).
    void forward(QJsonObject command, Answer answered);
    bool isOpen() const { return readFd_ >= 0; }
    // Another user of the pipe (a relayed client) may have undone the page's device emulation: a
    // command of its cleared it, or it left with its own in place.
    void tellEmulationDisturbed(const QString &targetId) { emit emulationDisturbed(targetId); }
    // Closes the pipe: the browser ends by itself.
    void close();
    // The pipe of a browser started again, in place of the closed one; reopened() tells its users.
    void reopen(int readFd, int writeFd);

signals:
    void eventReceived(const QString &sessionId, const QString &method, const QJsonObject &params);
    // A part of the stream that is no protocol message.
    void faultReceived(const QString &fault);
    void closed();
    void emulationDisturbed(const QString &targetId);
    void reopened();

private:
    void open(int readFd, int writeFd);
    void readAvailable();
    void writePending();
    void write(QJsonObject message, int id);
    void handle(const QJsonObject &message);
    void answerWaitingWith(const QString &error);

    int readFd_ = -1;
    int writeFd_ = -1;
    QSocketNotifier *readNotifier_ = nullptr;
    QSocketNotifier *writeNotifier_ = nullptr;
    DevToolsMessageReader reader_;
    QByteArray outgoing_;
    int nextId_ = 1;
    QHash<int, Reply> waiting_;
    QHash<int, Answer> forwarded_;
};
