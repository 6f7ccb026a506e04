#pragma once

#include "platform/http/HttpError.h"
#include "platform/http/HttpExchange.h"
#include "platform/http/HttpResponse.h"

#include <QJsonObject>
#include <QObject>

#include <map>
#include <optional>

// The native HTTP traffic as a HAR 1.2 document (the archive format browser developer tools and
// HTTP debuggers import), in the order the requests left. Headers stay as sent: the file is the
// developer's own. Bodies are kept up to a limit each, and the oldest entries go past a count.
class HarRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype bodyLimit = 1024 * 1024;
    static constexpr qsizetype capacity = 5000;

    explicit HarRecorder(QObject *parent = nullptr);

    QJsonObject document() const;
    // Replaces the file in one step; the system's reason when it cannot.
    std::optional<QString> write(const QString &path) const;
    void clear() { entries_.clear(); }

private:
    void requested(const HttpRequestRecord &request);
    void responded(const HttpRequestRecord &request, const HttpResponse &response, const QByteArray &body,
                   qint64 elapsedMs);
    void failed(const HttpRequestRecord &request, const HttpError &error, qint64 elapsedMs);

    std::map<quint64, QJsonObject> entries_;
};
