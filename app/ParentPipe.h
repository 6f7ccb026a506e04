#pragma once

#include <QObject>
#include <QSocketNotifier>

// Quits the application when the pipe at a file descriptor reaches its end: every process that held
// its other end (the test runner that started lumo-debug) is gone, however it ended, SIGKILL too.
class ParentPipe : public QObject {
    Q_OBJECT
public:
    explicit ParentPipe(int fd, QObject *parent = nullptr);

    // The usage error when fd is no open file descriptor, or "".
    static QString checkOpen(int fd);

private:
    void readable();

    int fd_;
    QSocketNotifier notifier_;
};
