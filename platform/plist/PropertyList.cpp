/*
 * Turns property-list bytes into QVariant trees and QVariant trees into property-list XML, with
 * libplist's node tree as the middle step in both directions. Reading parses the bytes, then
 * fromNode walks the nodes recursively and uses up the containers as it goes. Writing goes through
 * NodeBuilder, which returns a complete tree, or null with a message naming the place it refused.
 * Node owns a library tree through unique_ptr, so an early return frees what was built so far.
 */
#include "platform/plist/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// plist_free releases a node together with its children, so only the root of a tree may have an
// owner; a child that also had one would be freed twice.
struct NodeFree {
    void operator()(void *node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

struct MallocFree {
    void operator()(void *p) const { std::free(p); }
};

// Property-list dates count seconds from the start of 2001, UTC.
const QDateTime &referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

// Converts the node and its children; containers are emptied on the way.
QVariant fromNode(plist_t node);

// The library's iterators walk from the first child at every step, which is quadratic for large
// containers; taking the first item and removing it is constant time. The tree is used up.
QVariant arrayFromNode(plist_t node) {
    QVariantList list;
    list.reserve(qsizetype(plist_array_get_size(node)));
    while (plist_array_get_size(node) > 0) {
        // The item still belongs to the array, and removing it frees it, so it has to be converted
        // first.
        list.append(fromNode(plist_array_get_item(node, 0)));
        plist_array_remove_item(node, 0);
    }
    return list;
}

QVariant dictFromNode(plist_t node) {
    QVariantMap map;
    while (plist_dict_get_size(node) > 0) {
        plist_dict_iter iter = nullptr;
        // A new iterator is made for each pass because the removal below changes the dictionary
        // the previous one was walking.
        plist_dict_new_iter(node, &iter);
        std::unique_ptr<void, MallocFree> iterOwner(iter);
        char *key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        std::unique_ptr<char, MallocFree> keyOwner(key);
        // Without a key and an item nothing can be removed, so the size would stay the same and
        // the loop would never end.
        if (!key || !item)
            break;
        // Files of ours hold their keys in order, which makes the hint at the end exact.
        map.insert(map.constEnd(), QString::fromUtf8(key), fromNode(item));
        plist_dict_remove_item(node, key);
    }
    return map;
}

QVariant dateFromNode(plist_t node) {
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // Widening to 64 bits comes first, as a large 32-bit second count times 1000 would overflow an
    // int. The microseconds are cut to milliseconds: 86400 seconds and 500000 microseconds give
    // 2001-01-02 00:00:00.500 UTC.
    return referenceDate().addMSecs(qint64(seconds) * 1000 + microseconds / 1000);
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
        // A UID comes back as a plain integer, so writing the result again gives an integer node
        // and not a UID.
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
    // A node of no listed kind gives an invalid QVariant, which NodeBuilder would refuse as a
    // null.
    return {};
}

// Where a value sits inside the whole one; spelled out only when something there is refused.
struct Place {
    // Null for the outermost value. The parents live on the stack of the enclosing build calls, so
    // a Place must not outlive the call it is passed to.
    const Place *parent = nullptr;
    // Set for a dictionary entry; null for an array item, in which case index counts.
    const QString *key = nullptr;
    qsizetype index = 0;

    // Joins the steps from the outermost value inward: key items, index 2 and key name give
    // items[2].name, and the first item of an outermost array gives [0].
    QString path() const {
        if (!parent)
            return QString();
        const QString above = parent->path();
        if (key)
            return above.isEmpty() ? *key : above + QLatin1Char('.') + *key;
        return above + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    }
    QString shown() const {
        return parent ? QStringLiteral("\"%1\"").arg(path()) : QStringLiteral("the value");
    }
};

// Builds the library's tree from a value, or says at which place and why the value cannot be held.
class NodeBuilder {
public:
    // Recurses through array() and dict(); a null from a nested value is passed up unchanged, so
    // error keeps the message of the innermost place.
    Node build(const QVariant &value, const Place &place);
    QString error;

private:
    Node fail(const QString &text) {
        error = text;
        return nullptr;
    }
    Node number(double value);
    Node text(const QString &value, const Place &place);
    Node date(const QDateTime &value, const Place &place);
    Node array(const QVariantList &list, const Place &place);
    Node dict(const QVariantMap &map, const Place &place);
};

Node NodeBuilder::number(double value) {
    constexpr double twoTo63 = 9223372036854775808.0;
    // Both bounds are exact as doubles; 2^63 itself is left out because qint64 ends one below it.
    // 2.0 becomes the integer 2, while 2.5, NaN and the infinities stay real.
    const bool whole = std::trunc(value) == value && value >= -twoTo63 && value < twoTo63;
    if (whole)
        return Node(plist_new_uint(uint64_t(qint64(value))));
    return Node(plist_new_real(value));
}

Node NodeBuilder::text(const QString &value, const Place &place) {
    // The library takes C strings: a NUL would silently cut the text short.
    if (value.contains(QChar(0)))
        return fail(QStringLiteral("%1 holds a NUL character, which a property list cannot store")
                        .arg(place.shown()));
    return Node(plist_new_string(value.toUtf8().constData()));
}

Node NodeBuilder::date(const QDateTime &value, const Place &place) {
    const qint64 msecs = referenceDate().msecsTo(value);
    // Rounds down, also before 2001, so that the remainder is never negative: -1500 ms gives -2
    // seconds and 500000 microseconds, where plain division would give -1 and a negative rest.
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    // 32-bit seconds reach about 68 years to either side of 2001. The validity test is needed as
    // well, since msecsTo() gives 0 for an invalid date, which would pass for the reference date.
    if (!value.isValid() || seconds < std::numeric_limits<int32_t>::min() ||
        seconds > std::numeric_limits<int32_t>::max())
        return fail(QStringLiteral("%1 is a date a property list cannot store").arg(place.shown()));
    return Node(plist_new_date(int32_t(seconds), int32_t((msecs - seconds * 1000) * 1000)));
}

Node NodeBuilder::array(const QVariantList &list, const Place &place) {
    Node node(plist_new_array());
    for (qsizetype i = 0; i < list.size(); ++i) {
        Node item = build(list.at(i), Place{&place, nullptr, i});
        if (!item)
            return nullptr;
        // The array owns the item from here, so the pointer must be released and not merely read.
        plist_array_append_item(node.get(), item.release());
    }
    return node;
}

Node NodeBuilder::dict(const QVariantMap &map, const Place &place) {
    Node node(plist_new_dict());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().contains(QChar(0)))
            return fail(
                QStringLiteral("%1 has a key holding a NUL character, which a property list cannot store")
                    .arg(place.shown()));
        Node item = build(it.value(), Place{&place, &it.key(), 0});
        if (!item)
            return nullptr;
        plist_dict_set_item(node.get(), it.key().toUtf8().constData(), item.release());
    }
    return node;
}

Node NodeBuilder::build(const QVariant &value, const Place &place) {
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return fail(QStringLiteral("%1 is null, and a property list cannot store a null").arg(place.shown()));
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool()));
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        // Negative numbers keep their bits in the unsigned form, which the reader's cast to qint64
        // turns back: -1 travels as 18446744073709551615.
        return Node(plist_new_uint(uint64_t(value.toLongLong())));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong number = value.toULongLong();
        // A larger number would read back as negative, so it becomes a real and may lose its last
        // digits; 2^63 is the first one treated so.
        if (number <= qulonglong(std::numeric_limits<qint64>::max()))
            return Node(plist_new_uint(number));
        return Node(plist_new_real(double(number)));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return number(value.toDouble());
    case QMetaType::QString:
        return text(value.toString(), place);
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Node(plist_new_data(bytes.constData(), uint64_t(bytes.size())));
    }
    case QMetaType::QDateTime:
        return date(value.toDateTime(), place);
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return array(value.toList(), place);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return dict(value.toMap(), place);
    case QMetaType::QJsonValue:
        // JSON values are unwrapped to plain ones and built again, so a JSON null ends in the null
        // case above.
        return build(value.toJsonValue().toVariant(), place);
    case QMetaType::QJsonArray:
        return array(value.toJsonArray().toVariantList(), place);
    case QMetaType::QJsonObject:
        return dict(value.toJsonObject().toVariantMap(), place);
    case QMetaType::QJsonDocument:
        return build(value.toJsonDocument().toVariant(), place);
    default:
        return fail(QStringLiteral("%1 is of kind %2, which a property list cannot store")
                        .arg(place.shown(), QString::fromLatin1(value.metaType().name())));
    }
}

void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

} // namespace

std::optional<QVariant> PropertyList::readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return read(file.readAll());
}

std::optional<QVariant> PropertyList::read(const QByteArray &content) {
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
    NodeBuilder builder;
    const Node root = builder.build(value, Place());
    if (!root) {
        setError(error, builder.error);
        return std::nullopt;
    }
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) {
        setError(error, QStringLiteral("the value could not be written as a property list"));
        return std::nullopt;
    }
    QByteArray bytes(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return bytes;
}

std::optional<QVariant> PropertyList::normalized(const QVariant &value, QString *error) {
    const std::optional<QByteArray> xml = toXml(value, error);
    if (!xml)
        return std::nullopt;
    return read(*xml);
}

bool PropertyList::writeFile(const QString &path, const QVariant &value, QString *error) {
    const std::optional<QByteArray> xml = toXml(value, error);
    if (!xml)
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit(). The tests run in
    // order, so a failed open or a short write never reaches commit() and the former file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(*xml) != xml->size() || !file.commit()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
