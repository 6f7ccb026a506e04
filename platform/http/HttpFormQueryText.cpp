/*
 * Flattens a nested parameter value into name and value pairs, then escapes and joins them into
 * one query string. build() first unwraps Qt's JSON types, turns away a top-level array and gives
 * empty text for null; otherwise flatten() and flattenMap() call each other down to the leaves.
 */
#include "platform/http/HttpFormQueryText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QUrl>

namespace {

struct Pair {
    QString name;
    QVariant value;
};

// Turns the JSON wrapper types into ordinary variants, so that the type tests below see one set of
// maps and lists; a JSON null becomes a nullptr variant, which isNull() recognises.
QVariant plain(const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::QJsonValue:
        return value.toJsonValue().toVariant();
    case QMetaType::QJsonObject:
        return value.toJsonObject().toVariantMap();
    case QMetaType::QJsonArray:
        return value.toJsonArray().toVariantList();
    default:
        return value;
    }
}

bool isMap(const QVariant &value) {
    const int type = value.metaType().id();
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantHash;
}

bool isList(const QVariant &value) {
    const int type = value.metaType().id();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

bool isNull(const QVariant &value) {
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

void flatten(const QString &name, const QVariant &value, QList<Pair> &pairs);

void flattenMap(const QString &name, const QVariant &map, QList<Pair> &pairs) {
    const QVariantMap entries = map.toMap();
    // A QMap's keys come in QString order: by UTF-16 code unit, with no locale rules.
    for (const QString &key : entries.keys())
        flatten(name.isEmpty() ? key : name + u'[' + key + u']', entries.value(key), pairs);
}

// Recurses until it reaches a leaf: {"b": [1, 2], "a": {"x": 5}} gives a[x] = 5, b[] = 1, b[] = 2.
// An empty map or list adds no pair, so its name is absent from the text.
void flatten(const QString &name, const QVariant &value, QList<Pair> &pairs) {
    const QVariant item = plain(value);
    if (isMap(item))
        flattenMap(name, item, pairs);
    else if (isList(item))
        for (const QVariant &element : item.toList())
            flatten(name + QStringLiteral("[]"), element, pairs);
    else
        pairs.append({name, item});
}

QString valueText(const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // Writes the fewest digits that read back as the same double, so 0.1 stays "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

} // namespace

std::optional<QByteArray> HttpFormQueryText::build(const QVariant &parameters) {
    const QVariant top = plain(parameters);
    if (isList(top))
        return std::nullopt;
    if (isNull(top))
        return QByteArray();
    QList<Pair> pairs;
    flatten(QString(), top, pairs);
    QByteArrayList written;
    for (const Pair &pair : pairs) {
        // The brackets are escaped with the rest of the name: b[] = 1 becomes "b%5B%5D=1". Leaving
        // out "=" keeps a null distinct from an empty string.
        QByteArray text = escape(pair.name);
        if (!isNull(pair.value))
            text += '=' + escape(valueText(pair.value));
        written << text;
    }
    return written.join('&');
}

QByteArray HttpFormQueryText::escape(const QString &text) {
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("/?"));
}
