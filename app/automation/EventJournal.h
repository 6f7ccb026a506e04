#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <deque>

// What happened in the application, in order, for clients that poll for it: each event has a
// sequence number, a time and a type. The oldest events go when the journal is full.
class EventJournal : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype capacity = 5000;

    void record(const QString &type, QJsonObject fields = {});
    // The events with a sequence number above the given one.
    QJsonArray after(qint64 seq) const;
    qint64 lastSeq() const { return nextSeq_ - 1; }
    // Drops the events kept so far; numbers go on from where they were.
    void forget();

signals:
    void recorded(const QJsonObject &event);

private:
    std::deque<QJsonObject> events_;
    qint64 nextSeq_ = 1;
};
