// The quick reader of page batches: every text it reads gives the values the toolkit's reader gives;
// what it declines, the toolkit reads or refuses.
#include "core/JsonReader.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// The toolkit's reading of a value, through an array around it (it takes only arrays and objects).
std::optional<QVariant> toolkitRead(const QString &text) {
    // The brackets let a lone scalar be parsed, and they add one level of nesting to the text.
    // value(0) takes it off again below.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // An empty or blank text becomes an array without elements, which parses, so the result is
    // then an invalid QVariant and not nullopt.
    return document.toVariant().toList().value(0);
}

} // namespace

// The two main tests need each other. readsAsTheToolkit() lets a declined text pass uncompared, so
// declines() pins the texts that must be declined, and numberKinds() dereferences a result and so
// needs its text accepted.
class JsonReaderTest : public QObject {
    Q_OBJECT

private slots:
    void readsAsTheToolkit_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("batch") << QStringLiteral(
            "[[\"Test1\",\"Test\",\"echo\",[1,\"a\",null,true,{\"k\":[2.5]}]],"
            "[null,\"S\",\"a\",[],true]]");
        QTest::newRow("blanks") << QStringLiteral(" \t\r\n[ 1 , { \"a\" : [ ] } ]\n");
        QTest::newRow("empty containers") << QStringLiteral("[[],{},\"\",[[]]]");
        QTest::newRow("escapes") << QStringLiteral(
            "[\"q\\\" b\\\\ s\\/ \\b\\f\\n\\r\\t \\u0041\\u00e9\\u4e2d \\u0000 end\"]");
        QTest::newRow("non-ASCII and pairs") << QStringLiteral("[\"中文 é 😀\"]");
        // 9007199254740993 is 2^53 + 1, the first positive whole number a double cannot hold. A
        // reader going through double would give ...992. The last two values are the limits of
        // qint64.
        QTest::newRow("whole numbers")
            << QStringLiteral("[0,-0,1,-1,9007199254740993,9223372036854775807,-9223372036854775808]");
        QTest::newRow("beyond 64 bits") << QStringLiteral("[9223372036854775808,-9223372036854775809,1e400]");
        QTest::newRow("fractions and exponents")
            << QStringLiteral("[0.1,-2.5e-3,1E2,1e+2,5e-324,1.7976931348623157e308,123456789.125]");
        QTest::newRow("words") << QStringLiteral("[true,false,null]");
        QTest::newRow("repeated key") << QStringLiteral("{\"a\":1,\"a\":2}");
        // 300 levels are also the "too deep" row of declines(), so the quick reader has to give up
        // here while the row itself still passes.
        QTest::newRow("deep") << QString(300, QLatin1Char('[')) + QString(300, QLatin1Char(']'));
        QTest::newRow("escaped pair") << QStringLiteral("[\"\\ud83d\\ude00\"]");
        QTest::newRow("escaped half") << QStringLiteral("[\"\\ud800\"]");
        // A literal cannot hold half of a surrogate pair, so it is joined in as a QChar. UTF-8 has
        // no form for it either, so toolkitRead() cannot hand it on unchanged.
        QTest::newRow("raw half") << QStringLiteral("[\"a") + QChar(0xd800) + QStringLiteral("\"]");
        QTest::newRow("raw control") << QStringLiteral("[\"a\tb\"]");
        // The text doubles as the name of its row, so a failure shows the input itself.
        for (const char *broken :
             {"[01]", "[1.]",  "[.5]",  "[-]",       "[1e]",  "[+1]",      "[tru]",       "[nul]",
              "[1,]", "[,1]",  "[1 2]", "{\"a\" 1}", "{a:1}", "[\"\\x\"]", "[\"\\u12\"]", "[\"open]",
              "[1]]", "[1] x", "",      "  ",        "[NaN]", "['a']"})
            QTest::newRow(broken) << QString::fromLatin1(broken);
    }
    void readsAsTheToolkit() {
        QFETCH(QString, text);
        const std::optional<QVariant> quick = JsonReader::read(text);
        const std::optional<QVariant> toolkit = toolkitRead(text);
        // A value from the quick reader obliges the toolkit to have one too. That is what catches
        // a broken text being accepted: toolkitRead() gives nullopt for it and the first check
        // fails.
        if (quick) {
            QVERIFY(toolkit);
            QCOMPARE(*quick, *toolkit);
            // QVariant compares numbers across types, so 1 and 1.0 count as equal. Only the type
            // tells a qlonglong from a double.
            QCOMPARE(quick->typeId(), toolkit->typeId());
        }
    }

    // Whole numbers come as qlonglong, others as double, as plugins expect them.
    void numberKinds() {
        const QVariantList values = JsonReader::read(u"[7,-7,7.0,7e0,9223372036854775808]")->toList();
        // The written form decides, not the value: 7.0 and 7e0 are whole but have a point or an
        // exponent. The last text is one above the largest qint64, so it falls to double as well.
        const QList<int> kinds{QMetaType::LongLong, QMetaType::LongLong, QMetaType::Double, QMetaType::Double,
                               QMetaType::Double};
        for (int i = 0; i < kinds.size(); ++i)
            QCOMPARE(values.at(i).typeId(), kinds.at(i));
    }

    // What it declines: texts that are not JSON, and what the toolkit might read differently.
    void declines_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << QStringLiteral("[1,]");
        QTest::newRow("repeated key") << QStringLiteral("{\"a\":1,\"a\":2}");
        QTest::newRow("escaped half") << QStringLiteral("[\"\\udc00\"]");
        QTest::newRow("raw half") << QStringLiteral("[\"") + QChar(0xdc00) + QStringLiteral("\"]");
        QTest::newRow("too deep") << QString(300, QLatin1Char('[')) + QString(300, QLatin1Char(']'));
        QTest::newRow("beyond double") << QStringLiteral("[1e400]");
        QTest::newRow("trailing text") << QStringLiteral("[] []");
    }
    void declines() {
        QFETCH(QString, text);
        QVERIFY(!JsonReader::read(text));
    }
};

QTEST_GUILESS_MAIN(JsonReaderTest)
#include "tst_json_reader.moc"
