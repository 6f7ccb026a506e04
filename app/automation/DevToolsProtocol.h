#pragma once

#include "app/automation/DevToolsDownloads.h"

#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>

// What the relay reads of one session's DevTools messages: the commands a single-context browser
// answers itself, the spare web view that clients never see, downloads, and the relay's own
// commands. Only the few messages that may concern these are parsed; the rest pass as they came.
class DevToolsProtocol {
public:
    using Send = std::function<void(const QJsonObject &message)>;
    enum class Verdict { PassOn, Kept, NotACommand };

    DevToolsProtocol(bool pageSession, Send toClient, Send toInspector);

    Verdict fromClient(QByteArrayView message);
    Verdict fromInspector(QByteArrayView message);

    static bool isSpare(const QString &url);

private:
    bool answerHere(const QJsonObject &command);
    bool concernsSpare(const QJsonObject &message);
    bool targetChanged(const QString &method, const QJsonObject &info);
    void hideAttached(const QJsonObject &params, const QString &outerSession);
    void revealTarget(const QJsonObject &info);
    QJsonObject withoutSpare(QJsonObject answer) const;
    void ownCommand(const QString &method, const QJsonObject &params, const QString &session = {});
    bool takesOwnAnswer(QByteArrayView message, const QJsonObject &parsed);

    bool pageSession_;
    Send toClient_;
    Send toInspector_;
    DevToolsDownloads downloads_;
    QSet<QString> hiddenTargets_;
    QSet<QString> hiddenSessions_;
    QHash<QString, QString> sessionOfTarget_;
    // The session each attached session was attached through ("" for the connection itself): a tab's,
    // where the browser shows pages inside tab targets.
    QHash<QString, QString> parentOf_;
    // The relay's own commands have ids below 0, which the clients' never are.
    QSet<int> ownIds_;
    int nextOwnId_ = -1;
    bool autoAttach_ = false;
    bool clientDiscovers_ = false;
    bool discovering_ = false;
};
