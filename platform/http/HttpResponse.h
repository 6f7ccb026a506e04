#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// A received response: final location (after redirects), status and headers.
struct HttpResponse {
    QUrl url;
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const;
    // The Content-Type without its parameters, in lower case; empty when there is none.
    QString mimeType() const;
    QString description() const;

    // The short lower-case reason text of a status, such as "not found" for 404.
    static QString reasonText(int statusCode);
};
