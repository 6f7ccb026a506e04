/*
 * Avoids parsing a property list again while its bytes are unchanged. The file is still read on
 * each call and compared with the remembered content, so changes made elsewhere are noticed. A
 * write remembers the value itself when it would read back the same, and otherwise only the bytes.
 * Entries stand in order of last use, the newest first.
 */
#include "platform/storage/PropertyListCache.h"

#include "platform/storage/PropertyList.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cmath>

std::optional<QVariant> PropertyListCache::readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        forget(path);
        return std::nullopt;
    }
    const QByteArray content = file.readAll();
    Entry &entry = entryFor(path);
    // A failed parse is remembered too: value is then empty with parsed true, and the same bytes
    // are not parsed twice.
    if (!entry.parsed || entry.content != content) {
        entry.value = PropertyList::read(content);
        entry.content = content;
        entry.parsed = true;
    }
    return entry.value;
}

bool PropertyListCache::writeFile(const QString &path, const QVariant &value, QString *error) {
    const std::optional<QByteArray> xml = PropertyList::toXml(value, error);
    if (!xml)
        return false;
    if (!PropertyList::replaceFile(path, *xml, error))
        return false;
    // Reached only after the file was replaced, so a failed write leaves the entry matching the
    // old content.
    Entry &entry = entryFor(path);
    entry.content = *xml;
    entry.parsed = readsBackAsItself(value);
    entry.value = entry.parsed ? std::optional<QVariant>(value) : std::nullopt;
    return true;
}

// True when reading the value's XML gives the value again: the kinds the reader yields, and nothing
// the writer turns into another kind (a whole real becomes an integer, a date loses its fraction).
// Texts and keys holding a NUL never get here: the writer refuses them.
bool PropertyListCache::readsBackAsItself(const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::Double: {
        const double number = value.toDouble();
        // 2.0 would come back as the integer 2, so it fails here, while 2.5 passes.
        const bool writtenAsInteger = std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63;
        return !writtenAsInteger;
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        return date.timeSpec() == Qt::UTC && date.time().msec() == 0;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), readsBackAsItself);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!readsBackAsItself(it.value()))
                return false;
        }
        return true;
    }
    default:
        // Other kinds, such as int or QStringList, come back as a different kind.
        return false;
    }
}

// The reference points into the list and holds only until the next call that changes entries_.
PropertyListCache::Entry &PropertyListCache::entryFor(const QString &path) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&path](const Entry &entry) { return entry.path == path; });
    if (found != entries_.end())
        entries_.move(found - entries_.begin(), 0);
    else
        entries_.prepend(Entry{path, {}, std::nullopt, false});
    // Trimming takes the least recently used entries from the end; capacity_ must be at least 1,
    // or first() would have nothing to return.
    while (entries_.size() > capacity_)
        entries_.removeLast();
    return entries_.first();
}

void PropertyListCache::forget(const QString &path) {
    entries_.removeIf([&path](const Entry &entry) { return entry.path == path; });
}
