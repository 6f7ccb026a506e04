#pragma once

#include "app/recorder/LaunchSettings.h"
#include "app/recorder/RecordedStep.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Writes a recording as a node:test file on the test client: one launch as the session was
// launched, then one line per step, with waits only where the next step needs them (a page pushed
// or popped; a native element after page input, which may have opened its screen) and checks as
// assertions.
class TestWriter {
public:
    explicit TestWriter(QString clientModule = QStringLiteral("lumo-test"))
        : clientModule_(std::move(clientModule)) {}

    QString write(const LaunchSettings &launch, const QList<RecordedStep> &steps) const;

    static QString literal(const QString &text);
    static QString literal(const QJsonObject &locator);

private:
    QString launchOptions(const LaunchSettings &launch) const;
    QString line(const RecordedStep &step) const;
    QStringList helpers(const QList<RecordedStep> &steps) const;
    static QString pagePattern(const QString &path);
    static bool pageUsedAfter(const QList<RecordedStep> &steps, qsizetype index);

    QString clientModule_;
};
