/*
 * Converts QVariant values to compact JSON text and back. Writing goes through append(), which
 * adds each value to one shared string and calls itself through appendMap() and appendList() for
 * nested values; kinds it does not write itself are checked by representable() and left to
 * QJsonDocument. A failure at any depth passes up as false, and write() then drops the partial
 * text. Reading is left to QJsonDocument, with the input wrapped in a list so that a bare scalar
 * is accepted.
 */
#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace {

// Guards the QJsonDocument path in append(). QJsonValue::fromVariant() turns a type it does not
// know into a text or null, so without this check such a value would be written as something else
// instead of being refused. Maps and lists arrive here only from inside a QVariantHash, since
// append() handles them itself elsewhere.
bool representable(const QVariant &value) {
    // Written as null, whatever type the value has.
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap:
        for (const QVariant &item : value.toMap())
            if (!representable(item))
                return false;
        return true;
    case QMetaType::QVariantHash:
        for (const QVariant &item : value.toHash())
            if (!representable(item))
                return false;
        return true;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        for (const QVariant &item : value.toList())
            if (!representable(item))
                return false;
        return true;
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
    case QMetaType::Nullptr:
        return true;
    default:
        return false;
    }
}

} // namespace

QString JsonText::quote(const QString &text) {
    QString out;
    // Room for the two quotes; each escape can make the text grow beyond this.
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

void JsonText::appendQuoted(QString &out, QStringView text) {
    out += u'"';
    // Start of the stretch that needs no escape and is not yet copied. In a"b the quote at index 1
    // copies "a", adds the escaped quote and moves this to 2; the final append copies "b".
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c))
            continue;
        // A complete surrogate pair stays in the plain stretch and is copied as it is. A high half
        // at the very end of the text has no partner and is escaped below.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        out += text.mid(plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        default: // other control characters, and halves of a pair that have lost their other half
            out += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
        }
    }
    out += text.mid(plainFrom);
    out += u'"';
}

std::optional<QString> JsonText::write(const QVariant &value) {
    // Concerns only a number at the top. Inside a map or list append() writes null for it, so a
    // list holding NaN becomes [null] while NaN alone gives nothing.
    if (value.metaType().id() == QMetaType::Double && !std::isfinite(value.toDouble()))
        return std::nullopt; // NaN and infinities have no JSON form
    QString text;
    if (!append(text, value))
        return std::nullopt;
    return text;
}

// The kinds that answers carry are written directly, the way QJsonDocument writes them; the rare
// others go through QJsonDocument. Large maps and lists (a whole stored map, thousands of results)
// spent most of their time building the intermediate QJsonValue.
bool JsonText::append(QString &out, const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::QString:
        appendQuoted(out, value.toString());
        return true;
    case QMetaType::Bool:
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        return true;
    // These three types all fit qlonglong. ULongLong is left to the default branch because its
    // upper half would not fit.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        out += QString::number(value.toLongLong());
        return true;
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number))
            out += QString::number(number, 'g', QLocale::FloatingPointShortest);
        else
            out += QLatin1String("null");
        return true;
    }
    case QMetaType::Nullptr:
    // The type of an invalid QVariant, for example a default-constructed one.
    case QMetaType::UnknownType:
        out += QLatin1String("null");
        return true;
    case QMetaType::QVariantMap:
        // The cast relies on the type id just matched, and lets the map be walked in place without
        // a copy.
        return appendMap(out, *static_cast<const QVariantMap *>(value.constData()));
    case QMetaType::QVariantList:
        return appendList(out, *static_cast<const QVariantList *>(value.constData()));
    case QMetaType::QStringList: {
        const QStringList &texts = *static_cast<const QStringList *>(value.constData());
        out += QLatin1Char('[');
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            appendQuoted(out, texts.at(i));
        }
        out += QLatin1Char(']');
        return true;
    }
    default:
        if (!representable(value))
            return false;
        // QJsonDocument takes only a list or an object at the top, so the value is wrapped in a
        // list and the brackets are cut off again: 7 becomes [7], and the single byte between them
        // is kept.
        const QByteArray wrapped =
            QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
        out += QString::fromUtf8(wrapped.constData() + 1, wrapped.size() - 2);
        return true;
    }
}

// Members come out in key order, since QVariantMap is sorted. On failure out keeps what was
// written so far, so callers must discard it.
bool JsonText::appendMap(QString &out, const QVariantMap &map) {
    out += QLatin1Char('{');
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it != map.cbegin())
            out += QLatin1Char(',');
        appendQuoted(out, it.key());
        out += QLatin1Char(':');
        if (!append(out, it.value()))
            return false;
    }
    out += QLatin1Char('}');
    return true;
}

bool JsonText::appendList(QString &out, const QVariantList &list) {
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        if (!append(out, list.at(i)))
            return false;
    }
    out += QLatin1Char(']');
    return true;
}

std::optional<QVariant> JsonText::read(const QString &text) {
    return read(text.toUtf8());
}

std::optional<QVariant> JsonText::read(const QByteArray &utf8) {
    QJsonParseError error;
    // The added brackets make a bare scalar legal: 5 is parsed as [5].
    const QJsonDocument doc = QJsonDocument::fromJson("[" + utf8 + "]", &error);
    // The size check refuses what only the brackets made valid: empty input becomes an empty list,
    // and "1,2" a list of two.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0).toVariant();
}
