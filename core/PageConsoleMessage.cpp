/*
 * Turns a console message into a log entry with its level, text and short location. A place in
 * front of the text wins over the engine's, and shortPlace then trims whichever was chosen.
 */
#include "core/PageConsoleMessage.h"

#include "core/WwwOrigin.h"

#include <QDir>
#include <QUrl>

Log::Entry PageConsoleMessage::entry(int level, const QString &message, int lineNumber,
                                     const QString &sourceId, const QString &wwwDir) {
    Log::Entry entry;
    entry.origin = Log::Origin::Page;
    entry.level = level >= 2 ? Log::Level::Error : level == 1 ? Log::Level::Warning : Log::Level::Info;
    entry.text = message;
    QString source = sourceId;
    QString line = lineNumber > 0 ? QString::number(lineNumber) : QString();
    // Without a second separator close is -1, and the message stays whole with the engine's place.
    const qsizetype close = message.startsWith(placeSeparator) ? message.indexOf(placeSeparator, 1) : -1;
    if (close > 0) {
        const QString place = message.mid(1, close - 1);
        entry.text = message.mid(close + 1);
        // A place without a line ends in its location, whose scheme has a colon of its own.
        qsizetype colon = place.lastIndexOf(QLatin1Char(':'));
        bool numbered = false;
        place.mid(colon + 1).toInt(&numbered);
        if (!numbered)
            colon = -1;
        source = colon > 0 ? place.left(colon) : place;
        line = colon > 0 ? place.mid(colon + 1) : QString();
    }
    if (!source.isEmpty())
        entry.location = shortPlace(source, wwwDir) + (line.isEmpty() ? QString() : QLatin1Char(':') + line);
    return entry;
}

QString PageConsoleMessage::shortPlace(const QString &source, const QString &wwwDir) {
    const QUrl url(source);
    if (WwwOrigin::contains(url))
        return url.path().mid(1);
    if (!url.isLocalFile() || wwwDir.isEmpty())
        return source;
    const QString relative = QDir(wwwDir).relativeFilePath(url.toLocalFile());
    // A path that climbs out of wwwDir, such as ../other/a.js, is shown as the full local path.
    return relative.startsWith(QLatin1String("..")) ? url.toLocalFile() : relative;
}
