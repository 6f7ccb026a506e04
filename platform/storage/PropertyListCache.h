#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Reads and writes property-list files like PropertyList, keeping for the last few files the bytes
// last read or written together with the value they hold. Every read still reads the whole file and
// parses it only when its bytes differ from those kept, so whatever another writer did is seen at
// once, while an unchanged file costs a read and a compare instead of a parse. Bytes are compared
// rather than size and time stamps because a rewrite of the same size within one tick of the file
// system's clock keeps both. For use on one thread.
class PropertyListCache {
public:
    explicit PropertyListCache(qsizetype capacity = 4) : capacity_(capacity) {}

    std::optional<QVariant> readFile(const QString &path);
    // Replaces the file atomically as PropertyList::writeFile does. When the value is as it reads
    // back (plain kinds only, see PropertyList::normalized) it is kept for the next read; otherwise
    // that read parses the new file.
    bool writeFile(const QString &path, const QVariant &value, QString *error = nullptr);

private:
    struct Entry {
        QString path;
        QByteArray content;
        std::optional<QVariant> value;
        bool parsed = false;
    };

    static bool readsBackAsItself(const QVariant &value);
    Entry &entryFor(const QString &path);
    void forget(const QString &path);

    qsizetype capacity_;
    // The most recently used first.
    QList<Entry> entries_;
};
