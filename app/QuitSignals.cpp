/*
 * Turns SIGINT and SIGTERM into an orderly quit of the event loop by way of a socket pair. The
 * handler writes one byte into one end, and a notifier on the other end calls quit() from the
 * event loop, where logging and Qt calls are allowed. The write end is static because a signal
 * handler is given no object.
 */
#include "app/QuitSignals.h"

#include "core/Log.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void setHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    writeEnd_ = ends[0];
    readEnd_ = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::quit);
    // Installed last, so that caught() finds writeEnd_ already set.
    setHandler(&QuitSignals::caught);
}

QuitSignals::~QuitSignals() {
    if (readEnd_ < 0)
        return;
    // The default action returns before the ends are closed, so that no later signal writes to a
    // closed descriptor.
    setHandler(SIG_DFL);
    ::close(writeEnd_);
    ::close(readEnd_);
    writeEnd_ = -1;
}

// Runs in the signal handler: only writes a byte that the event loop reads.
void QuitSignals::caught(int signal) {
    const char byte = char(signal);
    [[maybe_unused]] const auto written = ::write(writeEnd_, &byte, 1);
}

void QuitSignals::quit() {
    char byte = 0;
    if (::read(readEnd_, &byte, 1) != 1)
        return;
    notifier_->setEnabled(false);
    // A second signal while the quit runs ends the process as the system would.
    setHandler(SIG_DFL);
    Log::print(QStringLiteral("Received %@: quitting."),
               {byte == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM")});
    QCoreApplication::quit();
}
