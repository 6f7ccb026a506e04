#pragma once

#include "app/automation/PageRelay.h"

#include <QObject>
#include <QThread>

// QtWebEngine's inspector behind the endpoint's token: discovery (/json/version, /json/list, /json)
// with the addresses turned to the endpoint's port, and WebSocket sessions relayed to it. Sessions run
// on a thread of their own: the main thread is also the engine's, busy with the very work relayed.
class DevToolsRelay : public QObject, public PageRelay {
    Q_OBJECT
public:
    DevToolsRelay(quint16 inspectorPort, quint16 ownPort, QObject *parent);
    ~DevToolsRelay() override;

    void discover(const HttpRequest &request, const AutomationAnswer &answer) override;
    void upgrade(HttpConnection *connection, const HttpRequest &request) override;

private:
    using Targets = std::function<void(const QByteArray &json, const QString &error)>;
    void fetch(const QString &path, Targets done);
    QByteArray shown(const QByteArray &json) const;
    void relay(HttpConnection *connection, const QByteArray &key, const QString &path);

    quint16 inspectorPort_;
    quint16 ownPort_;
    QThread sessionThread_;
    QObject *sessions_;
};
