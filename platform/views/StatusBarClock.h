#pragma once

#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

// The status bar's clock: the local time as hours and minutes, turned over on each minute
// boundary of the system clock (not a minute after the clock was made).
class StatusBarClock : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    explicit StatusBarClock(QObject *parent = nullptr);

    QString text() const { return text_; }
    // When the clock turns over next: milliseconds from now to the next minute boundary.
    int msUntilNextTick() const { return tickTimer_.remainingTime(); }

    static QString textAt(const QTime &time);
    // Milliseconds from the time to the next whole minute (a full minute on the boundary itself).
    static int msUntilNextMinute(const QTime &time);

signals:
    void textChanged();

private:
    void tick();

    QString text_;
    QTimer tickTimer_;
};
