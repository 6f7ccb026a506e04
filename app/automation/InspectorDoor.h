#pragma once

#include <QMutex>
#include <QSet>

// Keeps the engine's inspector, when lumo-debug opened it for the relay alone, to the relay's own
// connections: a socket filter on the inspector's listening socket (one of this process's own
// descriptors) drops every connection attempt from a local port the relay did not open, and
// connections made before it was in place are shut. A local process without the endpoint's token
// cannot reach the pages through it. Shared by the threads that connect to the inspector.
class InspectorDoor {
public:
    static InspectorDoor &shared();

    // Guards the inspector at the port, now when it listens, else once the engine says it does.
    void guard(quint16 port);
    // Lets connections from the local port through (the caller has bound its socket to it).
    void admit(quint16 localPort);
    void forget(quint16 localPort);
    // Whether the filter is in place.
    bool isShut() const;

private:
    bool shutLocked();
    void applyLocked();

    mutable QMutex mutex_;
    quint16 port_ = 0;
    int listening_ = -1;
    QSet<quint16> admitted_;
    int logSink_ = 0;
};
