#pragma once

#include <QList>
#include <QString>

class HttpClient;

// Sequential GETs through the native client, each timed from the call to its answer, in ms.
QList<double> timeSequentialGets(HttpClient &client, const QString &url, int count);
