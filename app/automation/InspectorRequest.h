#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// One GET of the engine's inspector's HTTP discovery (/json/list, /json/version), from a local port
// that the inspector's door admits. Deletes itself once it has answered.
class InspectorRequest : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QByteArray &body, const QString &error)>;

    static void get(quint16 port, const QString &path, QObject *context, Done done);

private:
    InspectorRequest(quint16 port, const QString &path, QObject *context, Done done);
    void read();
    void finish(const QByteArray &body, const QString &error);

    QTcpSocket socket_;
    QTimer timer_;
    QByteArray received_;
    quint16 localPort_ = 0;
    Done done_;
};
