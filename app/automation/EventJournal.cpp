/*
 * Stamps each event with the next number and the time and queues it before signalling, so a
 * listener to recorded already finds it through after().
 */
#include "app/automation/EventJournal.h"

void EventJournal::record(const QString &type, QJsonObject fields) {
    // Overwrites a seq, time or type that the caller put in fields.
    fields.insert(QStringLiteral("seq"), nextSeq_++);
    fields.insert(QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch());
    fields.insert(QStringLiteral("type"), type);
    events_.push_back(fields);
    if (qsizetype(events_.size()) > capacity)
        events_.pop_front();
    emit recorded(fields);
}

QJsonArray EventJournal::after(qint64 seq) const {
    QJsonArray found;
    for (const QJsonObject &event : events_)
        if (event.value(QStringLiteral("seq")).toInteger() > seq)
            found.append(event);
    return found;
}

void EventJournal::forget() {
    events_.clear();
}
