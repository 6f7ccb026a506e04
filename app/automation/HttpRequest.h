#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <optional>

// One HTTP/1.1 request as the endpoint reads it: the head, then a body of a declared length.
struct HttpRequest {
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    QByteArray method;
    QUrl url;
    QByteArray version;
    Headers headers;
    qint64 contentLength = 0;
    QByteArray body;

    // The request of a head (up to, not including, its blank line); nothing, with the reason, when
    // the head is not a request the endpoint takes.
    static std::optional<HttpRequest> parseHead(const QByteArray &head, QByteArray *reason);

    QByteArray header(const QByteArray &name) const;
    bool keepsAlive() const;
    bool asksForWebSocket() const;
};
