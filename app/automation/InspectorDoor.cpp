/*
 * Keeps the inspector's port to connections from admitted local ports, by a packet filter on the
 * listening socket that the engine opened in this same process. guard() names the port, and
 * shutLocked() finds the socket among the process's descriptors once it listens. admit() and
 * forget() change the set of ports, and applyLocked() builds the filter anew from it. mutex_
 * covers this state, and the methods ending in Locked expect it to be held.
 */
#include "app/automation/InspectorDoor.h"

#include "core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

#include <arpa/inet.h>
#include <linux/filter.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

namespace {

// A TCP socket filter sees a segment from its TCP header on: the source port comes first.
constexpr quint32 sourcePortOffset = 0;
// Jumps of a classic filter reach 255 instructions ahead at most.
constexpr qsizetype maxAdmitted = 250;

// Nothing for a descriptor that is no socket or not IPv4, so files and pipes can be asked as well.
// The kernel gives the port in network byte order.
std::optional<quint16> localPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return std::nullopt;
    return ntohs(address.sin_port);
}

std::optional<quint16> peerPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return std::nullopt;
    return ntohs(address.sin_port);
}

bool isListening(int fd) {
    int accepting = 0;
    socklen_t size = sizeof accepting;
    return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) == 0 && accepting;
}

// The entries are links, and those of sockets lead to no real file; QDir lists them only with the
// System filter.
QList<int> ownDescriptors() {
    QList<int> found;
    for (const QString &name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        if (bool ok = false; name.toInt(&ok), ok)
            found << name.toInt();
    return found;
}

} // namespace

InspectorDoor &InspectorDoor::shared() {
    static InspectorDoor door;
    return door;
}

void InspectorDoor::guard(quint16 port) {
    QMutexLocker lock(&mutex_);
    port_ = port;
    if (shutLocked())
        return;
    // The engine says so when its inspector listens; the filter goes on then, outside the log.
    logSink_ = Log::addSink([this](const Log::Entry &entry, const QString &) {
        if (entry.origin != Log::Origin::Toolkit ||
            !entry.text.startsWith(QLatin1String("Remote debugging server started successfully")))
            return;
        // Queued, because shutLocked() may write to the log itself and the sink is still running
        // inside a log call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                QMutexLocker lock(&mutex_);
                Log::removeSink(std::exchange(logSink_, 0));
                shutLocked();
            },
            Qt::QueuedConnection);
    });
}

void InspectorDoor::admit(quint16 localPort) {
    QMutexLocker lock(&mutex_);
    admitted_.insert(localPort);
    // Before guard() the port is only noted. After it, each admission also looks for the listening
    // socket again, so the filter need not wait for the log line.
    if (listening_ >= 0)
        applyLocked();
    else if (port_)
        shutLocked();
}

void InspectorDoor::forget(quint16 localPort) {
    QMutexLocker lock(&mutex_);
    // A port that was not in the set changes nothing, and the filter stays as it is.
    if (admitted_.remove(localPort) && listening_ >= 0)
        applyLocked();
}

bool InspectorDoor::isShut() const {
    QMutexLocker lock(&mutex_);
    return listening_ >= 0;
}

// Finds the inspector's listening socket, puts the filter on it and shuts what came before; false
// while the engine does not listen yet.
bool InspectorDoor::shutLocked() {
    if (listening_ >= 0)
        return true;
    const QList<int> descriptors = ownDescriptors();
    for (int fd : descriptors)
        if (isListening(fd) && localPort(fd) == port_)
            listening_ = fd;
    if (listening_ < 0)
        return false;
    applyLocked();
    // Connections accepted earlier have sockets of their own, which the new filter does not reach.
    // Those with a peer that is not admitted are shut down here; the listening socket has no peer
    // and is left alone.
    for (int fd : descriptors) {
        const std::optional<quint16> peer = peerPort(fd);
        if (fd != listening_ && localPort(fd) == port_ && peer && !admitted_.contains(*peer))
            ::shutdown(fd, SHUT_RDWR);
    }
    return true;
}

void InspectorDoor::applyLocked() {
    if (listening_ < 0)
        return;
    const QList<quint16> ports = admitted_.values().mid(0, maxAdmitted);
    const auto count = quint8(ports.size());
    std::vector<sock_filter> code;
    code.push_back(BPF_STMT(BPF_LD | BPF_H | BPF_ABS, sourcePortOffset));
    // A match jumps over the remaining tests and the rejecting return. With two ports the code is
    // load, test, test, return 0, return all: the first test skips 2 and the second 1, both
    // landing on the last. No match falls through to 0, which drops the segment, as an empty set
    // does for every port.
    for (quint8 i = 0; i < count; ++i)
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ports.at(i), quint8(count - i), 0));
    code.push_back(BPF_STMT(BPF_RET | BPF_K, 0));
    code.push_back(BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF));
    // The kernel copies the program and puts it in place of the earlier filter, so the vector may
    // go afterwards.
    const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    if (::setsockopt(listening_, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0)
        Log::write(QStringLiteral("The web inspector could not be kept to the relay (%1).")
                       .arg(qt_error_string(errno)));
}
