/*
 * Filters one client's DevTools messages in both directions and tells the caller what to do with
 * each: PassOn means forward the original, Kept means it was dealt with here, and NotACommand
 * means it did not parse to a usable object. A cheap text search picks the messages worth parsing.
 * Client commands update what the filter knows of discovery, auto-attach and downloads; browser
 * events keep its tables of targets and sessions, from which the spare is hidden or revealed.
 * Commands it sends on its own account carry negative ids, and their answers are taken out before
 * the client could see them.
 */
#include "app/automation/DevToolsProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString spareMark = QStringLiteral("lumo-debug-spare-web-view");
// How the engine writes the id of an answer to a command whose id is below 0.
constexpr QByteArrayView ownIdMark = "\"id\":-";

// Commands the engine refuses that a browser with one default context accepts with nothing to say.
bool answeredHere(const QString &method) {
    return method == QLatin1String("Browser.setDownloadBehavior");
}

// Commands that end the engine's process here (its synthetic gestures have no target in a Qt view).
bool endsTheEngine(const QString &method) {
    static const QSet<QString> methods{QStringLiteral("Input.synthesizePinchGesture"),
                                       QStringLiteral("Input.synthesizeScrollGesture"),
                                       QStringLiteral("Input.synthesizeTapGesture")};
    return methods.contains(method);
}

// Makes the error member of an answer, not a whole answer; answerHere adds the id and session.
QJsonObject refusal(const QString &message) {
    return {{QStringLiteral("code"), -32000}, {QStringLiteral("message"), message}};
}

QJsonObject parsed(QByteArrayView message) {
    // The bytes are not copied, so the view has to stay valid just for this call. Broken JSON and
    // arrays both come out as an empty object.
    return QJsonDocument::fromJson(QByteArray::fromRawData(message.data(), message.size())).object();
}

QJsonObject targetInfo(const QJsonObject &message) {
    return message.value(QStringLiteral("params")).toObject().value(QStringLiteral("targetInfo")).toObject();
}

QJsonObject event(const QString &method, const QJsonObject &params) {
    return {{QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
}

} // namespace

// downloads_ copies toClient_, not the parameter, which has been moved from by then. The member
// toClient_ must therefore stay declared before downloads_.
DevToolsProtocol::DevToolsProtocol(bool pageSession, Send toClient, Send toInspector)
    : pageSession_(pageSession), toClient_(std::move(toClient)), toInspector_(std::move(toInspector)),
      downloads_([this](const QString &method, const QJsonObject &params,
                        const QString &session) { ownCommand(method, params, session); },
                 toClient_) {}

bool DevToolsProtocol::isSpare(const QString &url) {
    return url.contains(spareMark);
}

DevToolsProtocol::Verdict DevToolsProtocol::fromClient(QByteArrayView message) {
    // A false hit costs no more than a parse: "Target." inside a script's text gets this far, but
    // answerHere compares the method itself and lets the command pass. A command such as
    // Page.enable with id 5 normally goes on unparsed.
    if (!message.contains("Browser.") && !message.contains("Target.") &&
        !message.contains("Input.synthesize") && !message.contains(ownIdMark))
        return Verdict::PassOn;
    const QJsonObject command = parsed(message);
    if (command.isEmpty())
        return Verdict::NotACommand;
    return answerHere(command) ? Verdict::Kept : Verdict::PassOn;
}

// True when the relay answers the command itself, after acting on what it says.
bool DevToolsProtocol::answerHere(const QJsonObject &command) {
    const QString method = command.value(QStringLiteral("method")).toString();
    const QJsonObject params = command.value(QStringLiteral("params")).toObject();
    // Commands that name a session concern that session alone, so they leave the connection's own
    // discovery and auto-attach state as it was.
    const bool browserLevel = !command.contains(QStringLiteral("sessionId"));
    if (browserLevel && method == QLatin1String("Target.setDiscoverTargets"))
        clientDiscovers_ = params.value(QStringLiteral("discover")).toBool();
    if (browserLevel && method == QLatin1String("Target.setAutoAttach")) {
        autoAttach_ = params.value(QStringLiteral("autoAttach")).toBool();
        // Target events say when the spare becomes a page, so that an attaching client gets it.
        if (autoAttach_ && !discovering_) {
            // Set once and not cleared, so later auto-attach commands do not repeat the request.
            // The relay's command goes out before the client's, which is passed on after this
            // method returns. clientDiscovers_ stays untouched, so target events the client did
            // not ask for can be held back.
            discovering_ = true;
            ownCommand(QStringLiteral("Target.setDiscoverTargets"), {{QStringLiteral("discover"), true}});
        }
    }
    if (browserLevel && method == QLatin1String("Browser.setDownloadBehavior")) {
        // The behaviour concerns the sessions attached so far; the empty string stands for the
        // connection's own session, to which ownCommand adds no sessionId. Pages attached later
        // are handed to downloads_ in concernsSpare.
        QList<QString> sessions = sessionOfTarget_.values();
        if (pageSession_)
            sessions.prepend(QString());
        downloads_.keep(params, sessions);
    }
    QJsonObject answer{{QStringLiteral("id"), command.value(QStringLiteral("id"))}};
    // Refused because an answer under such an id could be mistaken for one to the relay's own
    // commands. A missing id reads as 0 and is not refused.
    if (command.value(QStringLiteral("id")).toInt() < 0)
        answer.insert(QStringLiteral("error"),
                      refusal(QStringLiteral("Command ids below 0 are the relay's own.")));
    else if (endsTheEngine(method))
        answer.insert(QStringLiteral("error"),
                      refusal(method + QStringLiteral(" is not available in lumo-debug (the web engine would "
                                                      "end on it); send Input.dispatchTouchEvent, or use "
                                                      "lumo.tap and lumo.swipe.")));
    else if (answeredHere(method))
        answer.insert(QStringLiteral("result"), QJsonObject());
    else
        return false;
    // The session is repeated so that a client with several sessions on one connection can match
    // the answer to its command.
    if (command.contains(QStringLiteral("sessionId")))
        answer.insert(QStringLiteral("sessionId"), command.value(QStringLiteral("sessionId")));
    toClient_(answer);
    return true;
}

DevToolsProtocol::Verdict DevToolsProtocol::fromInspector(QByteArrayView message) {
    // Answers that list targets have no method to recognise them by, hence the search for
    // targetInfos. The last two searches are made just while there is a download setting or an
    // unanswered command of the relay's to look for.
    bool mayConcernRelay = message.contains("Target") || message.contains("targetInfos") ||
                           (downloads_.isSet() && message.contains("Page.download")) ||
                           (!ownIds_.isEmpty() && message.contains(ownIdMark));
    // Whatever a hidden session sends must be dropped, even an event that mentions no target, so
    // its id is searched for in the text. The loop ends at the first hit.
    for (auto it = hiddenSessions_.cbegin(); !mayConcernRelay && it != hiddenSessions_.cend(); ++it)
        mayConcernRelay = message.contains(it->toLatin1());
    if (!mayConcernRelay)
        return Verdict::PassOn;
    const QJsonObject object = parsed(message);
    // Own answers are looked for first, so that their ids are retired even when the answer comes
    // from a hidden session. concernsSpare changes the tables and must run once per message.
    if (takesOwnAnswer(message, object) || concernsSpare(object))
        return Verdict::Kept;
    downloads_.report(object);
    if (object.value(QStringLiteral("result")).toObject().contains(QStringLiteral("targetInfos"))) {
        // The shortened list is sent from here, and Kept stops the caller from forwarding the full
        // one as well.
        toClient_(withoutSpare(object));
        return Verdict::Kept;
    }
    return Verdict::PassOn;
}

bool DevToolsProtocol::takesOwnAnswer(QByteArrayView message, const QJsonObject &parsed) {
    // An event can hold the same text somewhere in its params; having a method shows that it is no
    // answer.
    if (ownIds_.isEmpty() || !message.contains(ownIdMark) || parsed.contains(QStringLiteral("method")))
        return false;
    // Removing the id makes it match once: the answer to id -1 is kept and -1 is forgotten. A
    // missing id reads as 0, which is not among the ids, as they start at -1 and go down.
    return ownIds_.remove(parsed.value(QStringLiteral("id")).toInt(0));
}

// True when the message is about the spare (then it is not passed on), after acting on it.
bool DevToolsProtocol::concernsSpare(const QJsonObject &message) {
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString session = message.value(QStringLiteral("sessionId")).toString();
    // The detach event of a hidden session comes through its parent, with the hidden id in params,
    // so it normally gets past this check to its own branch below.
    if (hiddenSessions_.contains(session))
        return true;
    const QJsonObject info = targetInfo(message);
    const QString target = info.value(QStringLiteral("targetId")).toString();
    if (method == QLatin1String("Target.attachedToTarget")) {
        if (isSpare(info.value(QStringLiteral("url")).toString()) || hiddenTargets_.contains(target)) {
            hideAttached(params, session);
            return true;
        }
        const QString attached = params.value(QStringLiteral("sessionId")).toString();
        // Recorded for targetChanged, which needs both the session and its parent if this page
        // later turns into the spare.
        sessionOfTarget_.insert(target, attached);
        parentOf_.insert(attached, session);
        if (info.value(QStringLiteral("type")).toString() == QLatin1String("page"))
            downloads_.apply(attached);
        return false;
    }
    if (method == QLatin1String("Target.detachedFromTarget")) {
        const QString detached = params.value(QStringLiteral("sessionId")).toString();
        sessionOfTarget_.remove(params.value(QStringLiteral("targetId")).toString());
        parentOf_.remove(detached);
        // For a page that became the spare, the client was already told of the detach by
        // targetChanged, so the browser's own event is kept back.
        return hiddenSessions_.remove(detached);
    }
    if (method == QLatin1String("Target.targetDestroyed")) {
        const QString destroyed = params.value(QStringLiteral("targetId")).toString();
        // The removal runs first, so a hidden target is forgotten whether or not the client
        // discovers. Without discovery by the client, the event came from the relay's request and
        // is not for it.
        return hiddenTargets_.remove(destroyed) || !clientDiscovers_;
    }
    if (method != QLatin1String("Target.targetCreated") &&
        method != QLatin1String("Target.targetInfoChanged"))
        return false;
    return targetChanged(method, info);
}

// A target came or changed: the spare is hidden, and a spare that became a page is revealed.
bool DevToolsProtocol::targetChanged(const QString &method, const QJsonObject &info) {
    // Compares what the target was with what its URL says now. Turning into the spare hides it,
    // ceasing to be the spare reveals it, and in both cases the event itself is kept. With no
    // change, an ordinary target's event passes if the client discovers, while the spare's stays
    // hidden.
    const QString target = info.value(QStringLiteral("targetId")).toString();
    const bool hidden = hiddenTargets_.contains(target);
    const bool spareNow = isSpare(info.value(QStringLiteral("url")).toString());
    if (spareNow && !hidden) {
        hiddenTargets_.insert(target);
        if (method == QLatin1String("Target.targetInfoChanged")) {
            // A page already shown became the spare: to the client it has gone, told through the
            // session it was attached through.
            if (const QString attached = sessionOfTarget_.take(target); !attached.isEmpty()) {
                const QString parent = parentOf_.take(attached);
                // Hidden before the detach is sent, so that messages the session still produces
                // until then are dropped.
                hiddenSessions_.insert(attached);
                QJsonObject detached =
                    event(QStringLiteral("Target.detachedFromTarget"),
                          {{QStringLiteral("sessionId"), attached}, {QStringLiteral("targetId"), target}});
                if (!parent.isEmpty())
                    detached.insert(QStringLiteral("sessionId"), parent);
                toClient_(detached);
                // The detach goes through the session that made the attachment, the same one the
                // client's event names.
                ownCommand(QStringLiteral("Target.detachFromTarget"),
                           {{QStringLiteral("sessionId"), attached}}, parent);
            }
            if (clientDiscovers_)
                toClient_(
                    event(QStringLiteral("Target.targetDestroyed"), {{QStringLiteral("targetId"), target}}));
        }
        return true;
    }
    if (!spareNow && hidden) {
        revealTarget(info);
        return true;
    }
    return hidden || !clientDiscovers_;
}

// The spare must not wait for a debugger that its client never hears of.
void DevToolsProtocol::hideAttached(const QJsonObject &params, const QString &outerSession) {
    const QString session = params.value(QStringLiteral("sessionId")).toString();
    // targetInfo reads from a whole message, so params are wrapped in one again. The target may be
    // hidden already, which the set absorbs.
    hiddenTargets_.insert(targetInfo(QJsonObject{{QStringLiteral("params"), params}})
                              .value(QStringLiteral("targetId"))
                              .toString());
    hiddenSessions_.insert(session);
    // Has to precede the detach, since it is sent through the very session that the detach ends.
    if (params.value(QStringLiteral("waitingForDebugger")).toBool())
        ownCommand(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, session);
    ownCommand(QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), session}},
               outerSession);
}

// The spare has become a page: the client hears of it as of a new one.
void DevToolsProtocol::revealTarget(const QJsonObject &info) {
    const QString target = info.value(QStringLiteral("targetId")).toString();
    // Must come before the attach below: while the target counted as hidden, concernsSpare would
    // treat the resulting attachedToTarget as the spare's and detach it again.
    hiddenTargets_.remove(target);
    if (clientDiscovers_)
        toClient_(event(QStringLiteral("Target.targetCreated"), {{QStringLiteral("targetInfo"), info}}));
    // The relay detached the spare earlier, so the attachment is asked for explicitly. The client
    // receives the attachedToTarget event, while the answer to this command is kept as the relay's
    // own.
    if (autoAttach_)
        ownCommand(QStringLiteral("Target.attachToTarget"),
                   {{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}});
}

QJsonObject DevToolsProtocol::withoutSpare(QJsonObject answer) const {
    QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    QJsonArray shown;
    // Both tests are needed: the URL finds a spare no event has announced yet, and the set keeps
    // out a target whose URL has changed before its event revealed it.
    for (const QJsonValue &info : result.value(QStringLiteral("targetInfos")).toArray())
        if (!isSpare(info.toObject().value(QStringLiteral("url")).toString()) &&
            !hiddenTargets_.contains(info.toObject().value(QStringLiteral("targetId")).toString()))
            shown.append(info);
    result.insert(QStringLiteral("targetInfos"), shown);
    answer.insert(QStringLiteral("result"), result);
    return answer;
}

void DevToolsProtocol::ownCommand(const QString &method, const QJsonObject &params, const QString &session) {
    // Ids run -1, -2, -3 and so on. Each is registered before the command is sent, so its answer
    // is recognised however soon it comes.
    const int id = nextOwnId_--;
    ownIds_.insert(id);
    QJsonObject command{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!session.isEmpty())
        command.insert(QStringLiteral("sessionId"), session);
    toInspector_(command);
}
