#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

// A lumo-debug with its automation endpoint, spoken to over raw HTTP as any client or attacker would.
namespace AutomationClient {

inline const QByteArray token = "automation-test-token-0123456789";

struct Reply {
    int status = 0;
    QByteArray body;
    QJsonObject json() const;
};

// Starts lumo-debug headless on the fixture application (MORE may name another --app, the last one
// counts) with the token; the endpoint's port, or 0 when it did not say it within 30 s.
quint16 launch(QProcess &process, const QString &home, const QStringList &more = {});
// One request on its own connection; status 0 when no whole answer came in time. The deadline is
// generous: a reset relaunches the pages, which takes seconds on a loaded machine.
Reply exchange(quint16 port, const QByteArray &raw, int timeoutMs = 30000);
QByteArray request(const QByteArray &method, const QByteArray &path, quint16 port,
                   const QByteArray &body = {},
                   const QList<QByteArray> &headers = {"Authorization: Bearer " + token},
                   bool withHost = true);
// The resident memory of a running process, in kB.
qint64 residentKb(qint64 pid);

} // namespace AutomationClient
