/*
 * Reads property lists with libplist and writes them through PropertyListXmlWriter, so the
 * library's node tree appears only on the reading side. Input bytes are parsed to a tree, which
 * fromNode turns into QVariants while emptying it. Values to be written become XML in memory
 * first, and writeFile goes on to the disk, through AtomicFile, only when the whole value was
 * accepted. Failures come back as an empty or false result, with a reason on the writing side.
 */
#include "platform/storage/PropertyList.h"

#include "platform/storage/AtomicFile.h"
#include "platform/storage/PropertyListXmlWriter.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

struct NodeFree {
    void operator()(void *node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

// For the iterators and key copies that libplist allocates and leaves to the caller.
struct MallocFree {
    void operator()(void *p) const { std::free(p); }
};

// Converts the node and its children; containers are emptied on the way.
QVariant fromNode(plist_t node);

// The library's iterators walk from the first child at every step, which is quadratic for large
// containers; taking the first item and removing it is constant time. The tree is used up.
QVariant arrayFromNode(plist_t node) {
    QVariantList list;
    // The size is read before the loop, since the array shrinks with each pass.
    list.reserve(qsizetype(plist_array_get_size(node)));
    while (plist_array_get_size(node) > 0) {
        // The conversion has to finish before the removal, which frees the item with its children.
        list.append(fromNode(plist_array_get_item(node, 0)));
        plist_array_remove_item(node, 0);
    }
    return list;
}

QVariant dictFromNode(plist_t node) {
    QVariantMap map;
    while (plist_dict_get_size(node) > 0) {
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        std::unique_ptr<void, MallocFree> iterOwner(iter);
        char *key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        std::unique_ptr<char, MallocFree> keyOwner(key);
        // Stopping here avoids an endless loop: with no key there is nothing to remove and the
        // size would not fall.
        if (!key || !item)
            break;
        // Files of ours hold their keys in order, which makes the hint at the end exact.
        map.insert(map.constEnd(), QString::fromUtf8(key), fromNode(item));
        // Needs the key's characters, so keyOwner must still hold them here; the item is freed
        // with its entry.
        plist_dict_remove_item(node, key);
    }
    return map;
}

QVariant dateFromNode(plist_t node) {
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // Times before 2001 have negative seconds and a positive rest: -2 seconds and 500000
    // microseconds give -2000 + 500, that is 1.5 seconds before the reference date.
    return PropertyList::referenceDate().addMSecs(qint64(seconds) * 1000 + microseconds / 1000);
}

QVariant fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        // The library keeps every integer in 64 bits; negative ones come back two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return qint64(value);
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        // Borrowed from the node, with a length in bytes and not in characters; fromUtf8 makes the
        // copy that outlives the tree.
        const char *text = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(text, qsizetype(length));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QByteArray(bytes, qsizetype(length));
    }
    case PLIST_DATE:
        return dateFromNode(node);
    case PLIST_ARRAY:
        return arrayFromNode(node);
    case PLIST_DICT:
        return dictFromNode(node);
    case PLIST_NONE:
        break;
    }
    return {};
}

void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

} // namespace

const QDateTime &PropertyList::referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

std::optional<QVariant> PropertyList::readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return read(file.readAll());
}

std::optional<QVariant> PropertyList::read(const QByteArray &content) {
    // The library takes a 32-bit length, so the cast below would cut the size of longer content.
    if (content.isEmpty() || quint64(content.size()) > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(content.constData(), uint32_t(content.size()), &root);
    if (!root)
        return std::nullopt;
    Node owner(root);
    return fromNode(root);
}

std::optional<QByteArray> PropertyList::toXml(const QVariant &value, QString *error) {
    return PropertyListXmlWriter::write(value, error);
}

std::optional<QVariant> PropertyList::normalized(const QVariant &value, QString *error) {
    const std::optional<QByteArray> xml = toXml(value, error);
    if (!xml)
        return std::nullopt;
    // Parses the XML just made, so the result has the kinds the reader yields.
    return read(*xml);
}

bool PropertyList::writeFile(const QString &path, const QVariant &value, QString *error) {
    const std::optional<QByteArray> xml = toXml(value, error);
    // A refused value stops before replaceFile, so the file is not touched.
    return xml && replaceFile(path, *xml, error);
}

bool PropertyList::replaceFile(const QString &path, const QByteArray &content, QString *error) {
    if (const std::optional<QString> reason = AtomicFile::replace(path, content)) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, *reason));
        return false;
    }
    return true;
}
