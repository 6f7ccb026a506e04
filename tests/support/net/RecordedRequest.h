#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One request as a test server read it off the wire.
struct RecordedRequest {
    QByteArray raw; // request line, header lines and body, byte for byte
    QByteArray method;
    QByteArray target;                            // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers; // names as sent, in order
    QByteArray body;

    // The first header of that name, compared without regard to case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const { return headerCount(name) > 0; }
    int headerCount(const QByteArray &name) const;
    QByteArray query() const;
};
