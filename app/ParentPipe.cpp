/*
 * Watches a descriptor from the event loop and quits the application once reading from it reports
 * the end or a real error, while tell() sends lines the other way. The descriptor is made
 * non-blocking, so a read with nothing waiting returns at once.
 */
#include "app/ParentPipe.h"

#include "core/Log.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

ParentPipe::ParentPipe(int fd, QObject *parent)
    : QObject(parent), fd_(fd), notifier_(fd, QSocketNotifier::Read) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    connect(&notifier_, &QSocketNotifier::activated, this, &ParentPipe::readable);
}

QString ParentPipe::checkOpen(int fd) {
    if (::fcntl(fd, F_GETFD) != -1)
        return QString();
    return QStringLiteral("--parent-pipe: %1 is not an open file descriptor.").arg(fd);
}

void ParentPipe::tell(const QByteArray &line) {
    const QByteArray text = line + '\n';
    qsizetype sent = 0;
    while (sent < text.size()) {
        // A send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed other
        // end into an error instead of a fatal SIGPIPE.
        const ssize_t count = ::send(fd_, text.constData() + sent, size_t(text.size() - sent), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        sent += count;
    }
}

// Whatever the other end writes is read and dropped; only the end of the pipe counts.
void ParentPipe::readable() {
    char buffer[256];
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count > 0 || (count < 0 && (errno == EAGAIN || errno == EINTR)))
        return;
    // A descriptor at its end stays readable, so the notifier would keep firing until the event
    // loop stops.
    notifier_.setEnabled(false);
    Log::write(QStringLiteral("The process that started lumo-debug has ended: quitting."));
    QCoreApplication::quit();
}
