/*
 * Sends the requests one at a time, a nested event loop holding back the next until the current
 * one is answered.
 */
#include "bench/HttpTiming.h"

#include "platform/http/HttpClient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QVariant>

QList<double> timeSequentialGets(HttpClient &client, const QString &url, int count) {
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        // Given for both callbacks, so whichever the client calls ends the wait.
        const auto done = [&loop](auto &&...) { loop.quit(); };
        client.send(QStringLiteral("GET"), url, QVariant(), done, done);
        loop.exec();
        times << timer.nsecsElapsed() / 1e6;
    }
    return times;
}
