#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

// One answer of the automation endpoint: JSON (an error is {"error": "<sentence>"}) or a picture.
struct AutomationReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static AutomationReply json(const QJsonObject &object, int status = 200);
    static AutomationReply error(int status, const QString &sentence);
};

// Called once with the answer, now or later.
using AutomationAnswer = std::function<void(const AutomationReply &reply)>;
