#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The one object a page sees on its web channel: it takes command batches and nothing else.
class BridgeEndpoint : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QString(const QString &batch)>;
    explicit BridgeEndpoint(Handler handler, QObject *parent = nullptr)
        : QObject(parent), handler_(std::move(handler)) {}

    Q_INVOKABLE QString exec(const QString &batch) { return handler_(batch); }

signals:
    // Results that came after their batch, over the same channel as the replies.
    void resultsReady(const QString &results);

private:
    Handler handler_;
};
