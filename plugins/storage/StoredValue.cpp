/*
 * Converts a value for the page by walking nested lists and maps, but only after a first pass has
 * found a date or raw data somewhere inside. Other values are returned as they are.
 */
#include "plugins/storage/StoredValue.h"

#include <QDateTime>

#include <algorithm>

QVariant StoredValue::forPage(const QVariant &value) {
    if (!holdsDateOrData(value))
        return value; // a whole map passes without being copied
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        // Noon at UTC+2 becomes a text ending in T10:00:00.000Z.
        return value.toDateTime().toUTC().toString(Qt::ISODateWithMs);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        // The loop writes into a local copy, so the stored value that the caller holds does not
        // change.
        for (QVariant &item : list)
            item = forPage(item);
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (QVariant &item : map)
            item = forPage(item);
        return map;
    }
    default:
        return value;
    }
}

bool StoredValue::holdsDateOrData(const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QVariantList: {
        // Looks at the list in place without copying it; the cast is valid only because the switch
        // has just confirmed the type.
        const auto &list = *static_cast<const QVariantList *>(value.constData());
        return std::any_of(list.cbegin(), list.cend(), holdsDateOrData);
    }
    case QMetaType::QVariantMap: {
        const auto &map = *static_cast<const QVariantMap *>(value.constData());
        return std::any_of(map.cbegin(), map.cend(), holdsDateOrData);
    }
    default:
        return false;
    }
}
