/*
 * Turns a value into the text of an XML property list, appending to one buffer as it goes. write()
 * puts down the header, hands the value to value() and adds the footer; value() picks a method by
 * the stored kind, and array() and dict() call it again for their contents, one tab deeper. A
 * chain of Place links on the call stack goes along and becomes text only for an error. The first
 * refusal stores its reason through fail() and travels up as false, and write() then drops the
 * partial text.
 */
#include "platform/storage/PropertyListXmlWriter.h"

#include "platform/storage/PropertyList.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

const char header[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
const char footer[] = "</plist>\n";

// libplist indents base64 lines by at most eight tabs and fills each to 76 columns (a tab counting 8).
constexpr int deepestDataIndent = 8;

// At depth 1 a line holds 68 characters and at depth 8 still 12, but without the cap depth 10
// would give -4 and the loop in data() would step backwards. The result stays a multiple of 4, so
// no base64 group is split between lines.
int base64CharsPerLine(int depth) {
    return (76 - 8 * std::min(depth, deepestDataIndent)) / 4 * 4;
}

} // namespace

// Climbs to the parent first, so the outermost part comes out leftmost: key a, index 2, key b
// gives a[2].b. The root has no parent and adds nothing. The links point at the callers' places
// and at keys inside the map being walked, so a Place must not outlive the call it was made for.
QString PropertyListXmlWriter::Place::path() const {
    if (!parent)
        return QString();
    const QString above = parent->path();
    if (key)
        return above.isEmpty() ? *key : above + QLatin1Char('.') + *key;
    return above + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QString PropertyListXmlWriter::Place::shown() const {
    return parent ? QStringLiteral("\"%1\"").arg(path()) : QStringLiteral("the value");
}

std::optional<QByteArray> PropertyListXmlWriter::write(const QVariant &value, QString *error) {
    PropertyListXmlWriter writer;
    writer.out_.reserve(4096);
    writer.out_.append(header);
    if (!writer.value(value, Place(), 0)) {
        if (error)
            *error = writer.error_;
        return std::nullopt;
    }
    writer.out_.append(footer);
    return writer.out_;
}

bool PropertyListXmlWriter::fail(const QString &text) {
    error_ = text;
    return false;
}

void PropertyListXmlWriter::indent(int depth) {
    out_.append(depth, '\t');
}

void PropertyListXmlWriter::element(const char *tag, const QByteArray &content, int depth) {
    indent(depth);
    out_.append('<').append(tag).append('>');
    out_.append(content);
    out_.append("</").append(tag).append(">\n");
}

// Only the three characters libplist escapes, so files stay as they were.
void PropertyListXmlWriter::escaped(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    const char *start = utf8.constData();
    const char *end = start + utf8.size();
    // Runs that need no escaping are copied whole, start marking where the pending one begins.
    // Scanning single bytes works because UTF-8 uses no ASCII byte inside a longer character.
    for (const char *c = start; c != end; ++c) {
        const char *entity = *c == '&' ? "&amp;" : *c == '<' ? "&lt;" : *c == '>' ? "&gt;" : nullptr;
        if (!entity)
            continue;
        out_.append(start, c - start).append(entity);
        start = c + 1;
    }
    out_.append(start, end - start);
}

// A whole double becomes an integer element, so 3.0 is written as 3, while 0.1 becomes the real
// 0.10000000000000001. The upper bound is strict because 2 to the 63rd does not fit qint64; the
// bounds also turn away infinity, which equals its own truncation.
void PropertyListXmlWriter::number(double value, int depth) {
    constexpr double twoTo63 = 9223372036854775808.0;
    if (std::trunc(value) == value && value >= -twoTo63 && value < twoTo63) {
        element("integer", QByteArray::number(qint64(value)), depth);
        return;
    }
    if (std::isnan(value))
        element("real", "nan", depth);
    else if (std::isinf(value))
        element("real", value > 0 ? "+infinity" : "-infinity", depth);
    else
        element("real", QByteArray::number(value, 'g', 17), depth);
}

bool PropertyListXmlWriter::text(const QString &value, const Place &place, int depth) {
    // Readers of the format take C strings: a NUL would silently cut the text short.
    if (value.contains(QChar(0)))
        return fail(QStringLiteral("%1 holds a NUL character, which a property list cannot store")
                        .arg(place.shown()));
    indent(depth);
    out_.append("<string>");
    escaped(value);
    out_.append("</string>\n");
    return true;
}

void PropertyListXmlWriter::data(const QByteArray &bytes, int depth) {
    indent(depth);
    out_.append("<data>\n");
    const QByteArray base64 = bytes.toBase64();
    const int perLine = base64CharsPerLine(depth);
    // Empty data skips the loop and leaves just the two tags. The last line takes what remains:
    // 100 characters at depth 0 make lines of 76 and 24.
    for (qsizetype at = 0; at < base64.size(); at += perLine) {
        indent(std::min(depth, deepestDataIndent));
        out_.append(base64.constData() + at, std::min<qsizetype>(perLine, base64.size() - at)).append('\n');
    }
    indent(depth);
    out_.append("</data>\n");
}

bool PropertyListXmlWriter::date(const QDateTime &value, const Place &place, int depth) {
    const qint64 msecs = PropertyList::referenceDate().msecsTo(value);
    // Rounds down for the range test, while the text below truncates: 1.5 seconds before the
    // reference date is tested as -2 and written as -1. The limits are those of a signed 32-bit
    // count of seconds.
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    if (!value.isValid() || seconds < std::numeric_limits<int32_t>::min() ||
        seconds > std::numeric_limits<int32_t>::max())
        return fail(QStringLiteral("%1 is a date a property list cannot store").arg(place.shown()));
    // Whole seconds towards the reference date, as libplist prints them.
    const QDateTime whole = PropertyList::referenceDate().addSecs(msecs / 1000);
    element("date", whole.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1(), depth);
    return true;
}

bool PropertyListXmlWriter::array(const QVariantList &list, const Place &place, int depth) {
    indent(depth);
    if (list.isEmpty()) {
        out_.append("<array/>\n");
        return true;
    }
    out_.append("<array>\n");
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!value(list.at(i), Place{&place, nullptr, i}, depth + 1))
            return false;
    }
    indent(depth);
    out_.append("</array>\n");
    return true;
}

// A QVariantMap is sorted by key, so equal entries come out in the same order even when they
// arrive as a hash, which value() converts first.
bool PropertyListXmlWriter::dict(const QVariantMap &map, const Place &place, int depth) {
    indent(depth);
    if (map.isEmpty()) {
        out_.append("<dict/>\n");
        return true;
    }
    out_.append("<dict>\n");
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().contains(QChar(0)))
            return fail(
                QStringLiteral("%1 has a key holding a NUL character, which a property list cannot store")
                    .arg(place.shown()));
        indent(depth + 1);
        out_.append("<key>");
        escaped(it.key());
        out_.append("</key>\n");
        if (!value(it.value(), Place{&place, &it.key(), 0}, depth + 1))
            return false;
    }
    indent(depth);
    out_.append("</dict>\n");
    return true;
}

bool PropertyListXmlWriter::value(const QVariant &value, const Place &place, int depth) {
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return fail(QStringLiteral("%1 is null, and a property list cannot store a null").arg(place.shown()));
    case QMetaType::Bool:
        indent(depth);
        out_.append(value.toBool() ? "<true/>\n" : "<false/>\n");
        return true;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        element("integer", QByteArray::number(value.toLongLong()), depth);
        return true;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong number = value.toULongLong();
        // Beyond the signed 64-bit range the number goes out as a real and may lose its low
        // digits: 18446744073709551615 becomes 1.8446744073709552e+19.
        if (number <= qulonglong(std::numeric_limits<qint64>::max()))
            element("integer", QByteArray::number(number), depth);
        else
            element("real", QByteArray::number(double(number), 'g', 17), depth);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        number(value.toDouble(), depth);
        return true;
    case QMetaType::QString:
        return text(value.toString(), place, depth);
    case QMetaType::QByteArray:
        data(value.toByteArray(), depth);
        return true;
    case QMetaType::QDateTime:
        return date(value.toDateTime(), place, depth);
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return array(value.toList(), place, depth);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return dict(value.toMap(), place, depth);
    // JSON is unwrapped to plain variants and goes through the same switch, so a null inside it is
    // refused too. The parameter hides the method's name, hence this->.
    case QMetaType::QJsonValue:
        return this->value(value.toJsonValue().toVariant(), place, depth);
    case QMetaType::QJsonArray:
        return array(value.toJsonArray().toVariantList(), place, depth);
    case QMetaType::QJsonObject:
        return dict(value.toJsonObject().toVariantMap(), place, depth);
    case QMetaType::QJsonDocument:
        return this->value(value.toJsonDocument().toVariant(), place, depth);
    default:
        // One arg() call fills both places, so a key that itself contains %2 is left as it is.
        return fail(QStringLiteral("%1 is of kind %2, which a property list cannot store")
                        .arg(place.shown(), QString::fromLatin1(value.metaType().name())));
    }
}
