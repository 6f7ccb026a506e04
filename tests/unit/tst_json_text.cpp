// JSON text of answers: written exactly as QJsonDocument writes the same value compactly.
#include "../support/TestApplication.h"
#include "core/JsonText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// A QJsonDocument holds only an array or an object, so the value is wrapped in a one-element array
// and the outer brackets are cut off. For 2.5 the bytes are "[2.5]", and mid(1, 3) leaves "2.5".
QString documentWritten(const QVariant &value) {
    const QByteArray wrapped =
        QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace

class JsonTextTest : public QObject {
    Q_OBJECT

private slots:
    void sameAsDocument_data() {
        QTest::addColumn<QVariant>("value");
        // The space after \x01, \x1f and \x7f ends the escape. A hexadecimal digit there would be
        // read as part of it.
        const QString controls = QStringLiteral("q\" b\\ n\n r\r t\t b\b f\f 1\x01 1f\x1f 7f\x7f end");
        QTest::newRow("texts with every escape") << QVariant(QVariantList{controls, QString(), QString("")});
        // The low half dc00 stands before the high half d83d, which is the wrong order for a pair,
        // so all four units stay separate and three of them are lone halves.
        const QString lostHalves = QString(QChar(0xd800)) + u'x' + QChar(0xdc00) + QChar(0xd83d);
        QTest::newRow("halves of surrogate pairs alone") << QVariant(QVariantList{lostHalves});
        QTest::newRow("non-ASCII and slashes")
            << QVariant(QVariantList{QStringLiteral("a/b 中文 é 😀 \u2028")});
        // The types differ on purpose of coverage: int, qint64, uint, qulonglong, float and
        // double. The largest qulonglong does not fit a qint64 and is written as a double. NaN and
        // infinity become null inside a list, whereas notJson() expects them to be declined when
        // they stand alone.
        QTest::newRow("numbers") << QVariant(
            QVariantList{0, -1, qint64(1) << 62, std::numeric_limits<qint64>::min(), 2.5, -0.0, 1.0, 1e21,
                         1e-7, 0.1 + 0.2, 123456789.125, 5e-324, 1.7976931348623157e308, std::nan(""),
                         std::numeric_limits<double>::infinity(), uint(4000000000u),
                         qulonglong(18446744073709551615ull), 1.5f});
        QTest::newRow("booleans and nulls")
            << QVariant(QVariantList{true, false, QVariant(), QVariant::fromValue(nullptr)});
        QVariantMap keys;
        // A QVariantMap sorts by UTF-16 units: "10" comes before "9", "B" before "b", and the
        // emoji, which starts with d83d, before ffff although its code point is higher. Sorting by
        // code point would swap those two.
        for (const QString &key : {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("10"),
                                   QStringLiteral("9"), QStringLiteral("中"), QStringLiteral("😀"),
                                   QStringLiteral("\uffff"), QStringLiteral(""), QStringLiteral("a\"b")})
            keys.insert(key, key);
        QTest::newRow("map keys in order") << QVariant(keys);
        // One key leaves the hash a single possible order, so the row does not depend on how a
        // hash is walked.
        QTest::newRow("nested") << QVariant(
            QVariantMap{{"list", QVariantList{QVariantMap{{"x", QVariantList{}}}, QVariantMap{}}},
                        {"texts", QStringList{"a", "b\"c"}},
                        {"hash", QVariantHash{{"k", 1}}}});
        QVariantMap large;
        // Keys sort as text, so key10 comes before key2 and the written order differs from the
        // order of insertion.
        for (int i = 0; i < 2000; ++i)
            large.insert(QStringLiteral("key%1").arg(i),
                         i % 2 ? QVariant(QStringLiteral("value %1").arg(i)) : QVariant(qint64(i)));
        QTest::newRow("large map") << QVariant(large);
    }
    void sameAsDocument() {
        QFETCH(QVariant, value);
        // A declined value becomes "(none)", so the failure is reported as a mismatch with the
        // expected text instead of an empty optional being dereferenced.
        QCOMPARE(JsonText::write(value).value_or(QStringLiteral("(none)")), documentWritten(value));
    }

    void notJson_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("NaN") << QVariant(std::nan(""));
        QTest::newRow("infinity") << QVariant(-std::numeric_limits<double>::infinity());
        // One value without a JSON form declines the whole container around it, here and in the
        // list below, even though the 1 beside the bytes could be written.
        QTest::newRow("date in a map") << QVariant(QVariantMap{{"d", QDateTime::currentDateTime()}});
        QTest::newRow("bytes in a list") << QVariant(QVariantList{1, QByteArray("x")});
    }
    void notJson() {
        QFETCH(QVariant, value);
        QVERIFY(!JsonText::write(value));
    }

    // A text standing alone keeps its quotes and escapes, without the array that documentWritten()
    // needs.
    void topLevelText() { QCOMPARE(JsonText::write(QStringLiteral("a\"b")), QStringLiteral("\"a\\\"b\"")); }
};

LUMO_TEST_MAIN(JsonTextTest)
#include "tst_json_text.moc"
