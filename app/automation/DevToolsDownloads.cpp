/*
 * Carries a client's browser-wide download settings over to single pages and turns the pages'
 * download events back into browser events. keep() stores the settings and applies them to the
 * sessions given, and apply() repeats them for a session that comes later. report() follows each
 * download by its guid, from the name suggested at its start to the renaming at its end.
 */
#include "app/automation/DevToolsDownloads.h"

#include <QDir>
#include <QFile>

DevToolsDownloads::DevToolsDownloads(Command command, Event toClient)
    : command_(std::move(command)), toClient_(std::move(toClient)) {}

void DevToolsDownloads::keep(const QJsonObject &params, const QList<QString> &sessions) {
    behavior_ = params;
    for (const QString &session : sessions)
        apply(session);
}

void DevToolsDownloads::apply(const QString &session) {
    if (behavior_.isEmpty())
        return;
    // "allowAndName" is sent to the page as plain "allow", and nameByGuid() does the naming once
    // the file is complete. Other settings, such as "eventsEnabled", stay here and are not sent.
    const QString behavior = behavior_.value(QStringLiteral("behavior")).toString();
    QJsonObject params{{QStringLiteral("behavior"),
                        behavior == QLatin1String("allowAndName") ? QStringLiteral("allow") : behavior}};
    if (behavior_.contains(QStringLiteral("downloadPath")))
        params.insert(QStringLiteral("downloadPath"), behavior_.value(QStringLiteral("downloadPath")));
    command_(QStringLiteral("Page.setDownloadBehavior"), params, session);
}

void DevToolsDownloads::report(const QJsonObject &message) {
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString guid = params.value(QStringLiteral("guid")).toString();
    if (method == QLatin1String("Page.downloadWillBegin")) {
        suggestedNames_.insert(guid, params.value(QStringLiteral("suggestedFilename")).toString());
    } else if (method == QLatin1String("Page.downloadProgress")) {
        const QString state = params.value(QStringLiteral("state")).toString();
        // The file is renamed before its suggested name is forgotten and before the client hears
        // of the end, so a client told "completed" can look for the guid.
        if (state == QLatin1String("completed") &&
            behavior_.value(QStringLiteral("behavior")).toString() == QLatin1String("allowAndName"))
            nameByGuid(guid);
        // Any state but "inProgress" ends the download, a cancelled one too, so names do not pile
        // up.
        if (state != QLatin1String("inProgress"))
            suggestedNames_.remove(guid);
    } else {
        return;
    }
    // Names are tracked even when the client wants no events, since the renaming needs them.
    // Replacing the four letters of "Page" makes "Page.downloadProgress" into
    // "Browser.downloadProgress".
    if (behavior_.value(QStringLiteral("eventsEnabled")).toBool())
        toClient_(
            QJsonObject{{QStringLiteral("method"), QString(method).replace(0, 4, QStringLiteral("Browser"))},
                        {QStringLiteral("params"), params}});
}

// The engine saved the file under its suggested name, made unique with a number when taken: the
// newest file of that name becomes the guid.
void DevToolsDownloads::nameByGuid(const QString &guid) {
    const QDir folder(behavior_.value(QStringLiteral("downloadPath")).toString());
    const QFileInfo suggested(suggestedNames_.value(guid));
    // "report.pdf" gives "report*.pdf", which also finds "report (1).pdf"; a name without a
    // suffix, "notes", gives "notes*".
    const QString pattern = QStringLiteral("%1*%2").arg(
        suggested.completeBaseName(),
        suggested.suffix().isEmpty() ? QString() : QLatin1Char('.') + suggested.suffix());
    // Sorting by time puts the newest file first.
    const QFileInfoList saved = folder.entryInfoList({pattern}, QDir::Files, QDir::Time);
    if (!saved.isEmpty())
        QFile::rename(saved.first().filePath(), folder.filePath(guid));
}
