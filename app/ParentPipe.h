#pragma once

#include <QObject>
#include <QSocketNotifier>

// Quits the application when the pipe at a file descriptor reaches its end: every process that held
// its other end (the test runner that started lumo-debug) is gone, however it ended, SIGKILL too.
// On a socket pair it also carries what the starter needs to know, such as the endpoint's address.
class ParentPipe : public QObject {
    Q_OBJECT
public:
    explicit ParentPipe(int fd, QObject *parent = nullptr);

    // Tells the other end one line, when it can hear (a socket pair, as the test client passes);
    // on a plain pipe's reading end the write fails and nothing is said.
    void tell(const QByteArray &line);
    // The usage error when fd is no open file descriptor, or "".
    static QString checkOpen(int fd);

private:
    void readable();

    int fd_;
    QSocketNotifier notifier_;
};
