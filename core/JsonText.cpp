#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

bool representable(const QVariant &value) {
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
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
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
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

std::optional<QString> JsonText::write(const QVariant &value) {
    if (value.metaType().id() == QMetaType::QString)
        return quote(value.toString());
    if (!representable(value))
        return std::nullopt;
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (value.metaType().id() == QMetaType::Double && json.isNull())
        return std::nullopt; // NaN and infinities have no JSON form
    const QByteArray wrapped = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

std::optional<QVariant> JsonText::read(const QString &text) {
    return read(text.toUtf8());
}

std::optional<QVariant> JsonText::read(const QByteArray &utf8) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + utf8 + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0).toVariant();
}
