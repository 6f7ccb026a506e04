/*
 * Splits console messages into text and place, makes log entries of them, and hands those with a
 * claimed prefix to their receivers. Claim lookup uses the same splitting as entry, so prefixes
 * are matched after the hook's place has been removed. entry does not look at claims: a caller
 * must ask isClaimed or deliverClaimed first to keep a claimed message out of the log.
 */
#include "core/PageConsoleMessage.h"

#include "core/WwwOrigin.h"

#include <QDir>
#include <QMap>
#include <QUrl>

namespace {

struct Claim {
    QString prefix;
    PageConsoleMessage::Receiver receiver;
};

// Page messages arrive on the main thread only.
QMap<int, Claim> &claims() {
    static QMap<int, Claim> registered;
    return registered;
}

const Claim *claimOf(const QString &message) {
    if (claims().isEmpty())
        return nullptr;
    const QString text = PageConsoleMessage::parts(message, 0, {}).text;
    // The map iterates by ascending id, so when prefixes overlap the earliest claim still
    // registered wins.
    for (const Claim &claim : std::as_const(claims()))
        if (text.startsWith(claim.prefix))
            return &claim;
    return nullptr;
}

} // namespace

PageConsoleMessage::Parts PageConsoleMessage::parts(const QString &message, int lineNumber,
                                                    const QString &sourceId) {
    Parts parts{message, sourceId, std::max(lineNumber, 0)};
    const qsizetype close = message.startsWith(placeSeparator) ? message.indexOf(placeSeparator, 1) : -1;
    if (close <= 0)
        return parts;
    const QString place = message.mid(1, close - 1);
    parts.text = message.mid(close + 1);
    // A place without a line ends in its location, whose scheme has a colon of its own.
    const qsizetype colon = place.lastIndexOf(QLatin1Char(':'));
    bool numbered = false;
    const int line = place.mid(colon + 1).toInt(&numbered);
    parts.source = numbered && colon > 0 ? place.left(colon) : place;
    parts.line = numbered && colon > 0 ? line : 0;
    return parts;
}

Log::Entry PageConsoleMessage::entry(int level, const QString &message, int lineNumber,
                                     const QString &sourceId, const QString &wwwDir) {
    const Parts parts = PageConsoleMessage::parts(message, lineNumber, sourceId);
    Log::Entry entry;
    entry.origin = Log::Origin::Page;
    entry.level = level >= 2 ? Log::Level::Error : level == 1 ? Log::Level::Warning : Log::Level::Info;
    entry.text = parts.text;
    if (!parts.source.isEmpty())
        entry.location = shortPlace(parts.source, wwwDir) +
                         (parts.line > 0 ? QLatin1Char(':') + QString::number(parts.line) : QString());
    return entry;
}

QString PageConsoleMessage::shortPlace(const QString &source, const QString &wwwDir) {
    const QUrl url(source);
    if (WwwOrigin::contains(url))
        return url.path().mid(1);
    if (!url.isLocalFile() || wwwDir.isEmpty())
        return source;
    // A file outside the folder gives a path that climbs out, such as "../lib/a.js"; its full
    // local path is shown instead.
    const QString relative = QDir(wwwDir).relativeFilePath(url.toLocalFile());
    return relative.startsWith(QLatin1String("..")) ? url.toLocalFile() : relative;
}

// Ids count up from 1 and are not reused after a removal, so a stale id cannot remove a later
// claim.
int PageConsoleMessage::addClaim(const QString &prefix, Receiver receiver) {
    static int nextId = 1;
    claims().insert(nextId, {prefix, std::move(receiver)});
    return nextId++;
}

void PageConsoleMessage::removeClaim(int id) {
    claims().remove(id);
}

bool PageConsoleMessage::isClaimed(const QString &message) {
    return claimOf(message) != nullptr;
}

bool PageConsoleMessage::deliverClaimed(const QString &message) {
    const Claim *claim = claimOf(message);
    if (!claim)
        return false;
    claim->receiver(parts(message, 0, {}).text.mid(claim->prefix.size()));
    return true;
}
