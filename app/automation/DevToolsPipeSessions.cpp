/*
 * Keeps two tables keyed by session id, one for the holder and one for the target, and passes
 * clients' commands to the pipe. A session gained by an attach command is recorded for the client
 * before its callback runs, so the client can use it at once; leave and forget take entries out.
 * Where a command or a departure may undo a page's emulation, the page's target is reported to
 * DevToolsClient after the browser has answered.
 */
#include "app/automation/DevToolsPipeSessions.h"

#include "platform/chromium/DevToolsClient.h"

namespace {

const QString sessionIdKey = QStringLiteral("sessionId");

// Commands after which the browser puts the page's emulation back to the sender's own (none).
bool undoesEmulation(const QJsonObject &command) {
    const QString method = command.value(QStringLiteral("method")).toString();
    return method == QLatin1String("Emulation.clearDeviceMetricsOverride") ||
           (method == QLatin1String("Page.captureScreenshot") &&
            command.value(QStringLiteral("params"))
                .toObject()
                .value(QStringLiteral("captureBeyondViewport"))
                .toBool());
}

bool attaches(const QString &method) {
    return method == QLatin1String("Target.attachToTarget") ||
           method == QLatin1String("Target.attachToBrowserTarget");
}

} // namespace

DevToolsPipeSessions::DevToolsPipeSessions(DevToolsClient &client) : client_(client) {}

void DevToolsPipeSessions::send(QObject *from, const QJsonObject &command, Answered answered) {
    const bool attaching = attaches(command.value(QStringLiteral("method")).toString());
    const QString target =
        attaching
            ? command.value(QStringLiteral("params")).toObject().value(QStringLiteral("targetId")).toString()
            : QString();
    // Looked up before sending, because the session may be forgotten by the time the answer
    // arrives. A session without a known target gives an empty string, and nothing is reported.
    const QString disturbed =
        undoesEmulation(command) ? targetOf_.value(command.value(sessionIdKey).toString()) : QString();
    // A root session (attached from the pipe itself) for a client that has gone meanwhile is detached.
    const bool root = !command.contains(sessionIdKey);
    client_.forward(command, [this, from = QPointer<QObject>(from), attaching, root, target, disturbed,
                              answered = std::move(answered)](const QJsonObject &answer) {
        // Comes before the check on the sender: the page may have lost its emulation even if the
        // client has left since.
        if (!disturbed.isEmpty())
            client_.tellEmulationDisturbed(disturbed);
        const QString attached =
            answer.value(QStringLiteral("result")).toObject().value(sessionIdKey).toString();
        if (!from) {
            // A child session needs no detach of its own here, as it goes with its root.
            if (attaching && root && !attached.isEmpty())
                client_.send(QStringLiteral("Target.detachFromTarget"), {{sessionIdKey, attached}});
            return;
        }
        if (attaching && !attached.isEmpty())
            hold(attached, from, target);
        answered(answer);
    });
}

bool DevToolsPipeSessions::holds(const QObject *client, const QString &sessionId) const {
    // An unknown id gives a null pointer, so client must not be null, or it would seem to hold
    // that session.
    return holders_.value(sessionId) == client;
}

void DevToolsPipeSessions::leave(const QObject *client, const QString &rootSession) {
    QStringList targets;
    for (auto it = holders_.begin(); it != holders_.end();) {
        // Entries whose holder was already destroyed go too. With A held by this client, B by
        // another and C by a destroyed one, A and C are erased and B stays.
        if (it.value() && it.value() != client) {
            ++it;
            continue;
        }
        targets << targetOf_.take(it.key());
        it = holders_.erase(it);
    }
    // Sessions without a recorded target, such as one on the browser itself, added empty strings.
    targets.removeAll(QString());
    // Its child sessions go with it, and a page waiting for it to start runs on; the pages it was
    // attached to take their own emulation again.
    if (!rootSession.isEmpty())
        client_.send(QStringLiteral("Target.detachFromTarget"), {{sessionIdKey, rootSession}}, {},
                     [this, targets](const QJsonObject &, const QString &) {
                         for (const QString &target : targets)
                             client_.tellEmulationDisturbed(target);
                     });
}

QObject *DevToolsPipeSessions::holder(const QString &sessionId) const {
    return holders_.value(sessionId);
}

void DevToolsPipeSessions::hold(const QString &sessionId, QObject *client, const QString &targetId) {
    holders_.insert(sessionId, client);
    if (!targetId.isEmpty())
        targetOf_.insert(sessionId, targetId);
}

void DevToolsPipeSessions::forget(const QString &sessionId) {
    holders_.remove(sessionId);
    targetOf_.remove(sessionId);
}
