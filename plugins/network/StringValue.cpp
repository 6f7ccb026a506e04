/*
 * Reads a map entry as text, choosing the form by the type the value is stored with.
 */
#include "plugins/network/StringValue.h"

#include "core/JsonText.h"

#include <QLocale>

QString StringValue::stringValueForKey(const QVariantMap &map, const QString &key) {
    const QVariant value = map.value(key);
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // The fewest digits that read back as the same double: 0.1 gives "0.1" and 2.0 gives "2".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        return JsonText::write(value).value_or(QString());
    // Booleans land here as well, so true gives "" and not "true".
    default:
        return QString();
    }
}
