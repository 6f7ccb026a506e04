/*
 * Puts the web inspector's HTTP discovery and WebSocket targets behind the endpoint's own port.
 * Discovery is fetched from the inspector and rewritten by shown; an upgrade is first checked
 * against that same rewritten answer, so a client can connect just to what discovery would show
 * it. An accepted client's socket then moves to a separate thread, where a DevToolsSession under
 * sessions_ serves it. The destructor ends those sessions before it stops the thread.
 */
#include "app/automation/DevToolsRelay.h"

#include "app/automation/DevToolsSession.h"
#include "app/automation/HttpConnection.h"
#include "app/automation/InspectorRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

DevToolsRelay::DevToolsRelay(quint16 inspectorPort, quint16 ownPort, QObject *parent)
    : QObject(parent), inspectorPort_(inspectorPort), ownPort_(ownPort), sessions_(new QObject) {
    sessionThread_.setObjectName(QStringLiteral("DevTools relay"));
    // sessions_ is created without a parent because Qt does not move an object that has one to
    // another thread. The thread's finished signal deletes it instead.
    sessions_->moveToThread(&sessionThread_);
    connect(&sessionThread_, &QThread::finished, sessions_, &QObject::deleteLater);
    sessionThread_.start();
}

DevToolsRelay::~DevToolsRelay() {
    // The sessions live in the other thread, so their closing has to run there. Blocking makes
    // sure each goAway has returned before the thread is told to quit; called from that thread
    // itself, it would deadlock.
    QMetaObject::invokeMethod(
        sessions_,
        [sessions = sessions_] {
            for (DevToolsSession *session :
                 sessions->findChildren<DevToolsSession *>(Qt::FindDirectChildrenOnly))
                session->goAway(QStringLiteral("lumo-debug quits."));
        },
        Qt::BlockingQueuedConnection);
    sessionThread_.quit();
    // A QThread must not be destroyed while it is still running.
    sessionThread_.wait();
}

void DevToolsRelay::discover(const HttpRequest &request, const AutomationAnswer &answer) {
    if (request.method != "GET") {
        answer(AutomationReply::error(405, QStringLiteral("The DevTools discovery is read with GET.")));
        return;
    }
    fetch(request.url.path(), [this, answer](const QByteArray &json, const QString &error) {
        if (!error.isEmpty()) {
            answer(AutomationReply::error(502, error));
            return;
        }
        answer({200, shown(json), "application/json"});
    });
}

void DevToolsRelay::upgrade(HttpConnection *connection, const HttpRequest &request) {
    if (const auto refusal = upgradeRefusal(request)) {
        connection->refuse(*refusal);
        return;
    }
    const QString path = request.url.path();
    // Path and key are copied because the inspector answers later, when the request may no longer
    // exist.
    const QByteArray key = request.header("sec-websocket-key");
    fetch(isBrowserPath(path) ? QStringLiteral("/json/version") : QStringLiteral("/json/list"),
          [this, path, key, connection = QPointer<HttpConnection>(connection)](const QByteArray &json,
                                                                               const QString &error) {
              // The client may have left while the inspector was being asked.
              if (!connection)
                  return;
              if (!error.isEmpty()) {
                  connection->refuse(AutomationReply::error(502, error));
                  return;
              }
              // The closing quote makes the path match to its end. With port 9222,
              // /devtools/page/A looks for :9222/devtools/page/A" and does not match the address
              // of page AB. The spare is absent from the list, so its path gets a 404.
              const QByteArray wanted = ":" + QByteArray::number(ownPort_) + path.toUtf8() + '"';
              if (!shown(json).contains(wanted)) {
                  connection->refuse(
                      AutomationReply::error(404, QStringLiteral("There is no target %1.").arg(path)));
                  return;
              }
              relay(connection, key, path);
          });
}

void DevToolsRelay::relay(HttpConnection *connection, const QByteArray &key, const QString &path) {
    QTcpSocket *client = connection->release();
    // The socket is handed over by the thread it lives in, as Qt requires, and before the session
    // that uses it is created there.
    client->moveToThread(&sessionThread_);
    // Runs in the session thread, so the session is made there as a direct child of sessions_,
    // where the destructor looks for it. The port is copied so that the other thread does not read
    // the relay's members.
    QMetaObject::invokeMethod(sessions_, [sessions = sessions_, client, key, path, port = inspectorPort_] {
        new DevToolsSession(client, key, port, path, sessions);
    });
}

void DevToolsRelay::fetch(const QString &path, Targets done) {
    InspectorRequest::get(
        inspectorPort_, path, this, [done = std::move(done)](const QByteArray &body, const QString &error) {
            if (!error.isEmpty())
                done({}, QStringLiteral("The web inspector did not answer (%1).").arg(error));
            else
                done(body, {});
        });
}

// The inspector's answer with the spare web view left out and every address on the endpoint's port.
QByteArray DevToolsRelay::shown(const QByteArray &json) const {
    QJsonDocument document = QJsonDocument::fromJson(json);
    // The target list is an array; the version answer is an object and has no targets to leave
    // out.
    if (document.isArray()) {
        QJsonArray targets;
        for (const QJsonValue &target : document.array())
            if (!DevToolsProtocol::isSpare(target.toObject().value(QStringLiteral("url")).toString()))
                targets.append(target);
        document.setArray(targets);
    }
    QByteArray text = document.toJson(QJsonDocument::Compact);
    text.replace("127.0.0.1:" + QByteArray::number(inspectorPort_),
                 "127.0.0.1:" + QByteArray::number(ownPort_));
    text.replace("localhost:" + QByteArray::number(inspectorPort_),
                 "127.0.0.1:" + QByteArray::number(ownPort_));
    return text;
}
