/*
 * Checks property list reading and writing against two other implementations: Python, reached
 * through PythonPlist, and libplist, called here directly. Most tests write a value, read the file
 * back by another route and compare both results as JSON in which describe pairs content with the
 * name of its kind. The other tests cover refused values, failed writes, unreadable files and the
 * cache, whose answers must equal those of a fresh read. Rows come from the function ending in
 * _data that precedes each test. The tests share one temporary folder, so they keep apart by using
 * different file names.
 */
#include "platform/storage/PropertyList.h"
#include "platform/storage/PropertyListCache.h"
#include "tests/fixtures/plist/PythonPlist.h"
#include "tests/fixtures/plist/ReadOnlyFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <plist/plist.h>

namespace {

// A value tagged with its kinds the way PythonPlist::describe tags what Python reads.
QJsonValue describe(const QVariant &value) {
    // The kind travels beside the content because JSON has a single number type: an integer 3
    // becomes ["integer",3] and a real 3.0 becomes ["real",3], which would be equal without the
    // tag.
    const auto typed = [](const char *kind, const QJsonValue &content) {
        return QJsonArray{QString::fromLatin1(kind), content};
    };
    // Whole numbers are recognised only as LongLong. A plain int would fall through to "unknown",
    // so a reader that returned one would fail the comparison.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return typed("bool", value.toBool());
    case QMetaType::LongLong:
        return typed("integer", value.toLongLong());
    case QMetaType::Double:
        return typed("real", value.toDouble());
    case QMetaType::QString:
        return typed("string", value.toString());
    case QMetaType::QByteArray:
        // JSON text cannot carry arbitrary bytes, hence base64: the bytes 00 01 ff become "AAH/".
        return typed("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime:
        // Converting to UTC first makes the text independent of the machine's time zone.
        // Qt::ISODate leaves out milliseconds, so two dates within the same second are described
        // alike.
        return typed("date", value.toDateTime().toUTC().toString(Qt::ISODate));
    case QMetaType::QVariantList: {
        QJsonArray items;
        for (const QVariant &item : value.toList())
            items.append(describe(item));
        return typed("array", items);
    }
    case QMetaType::QVariantMap: {
        QJsonObject members;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            members.insert(it.key(), describe(it.value()));
        return typed("dict", members);
    }
    default:
        return typed("unknown", QString::fromLatin1(value.metaType().name()));
    }
}

// The brackets make the text the single element of an array, so a value of whatever kind can be
// taken out with at(0). Malformed text gives an empty array, and at(0) is then Undefined, the same
// answer as for a missing optional.
QJsonValue parsed(const std::optional<QByteArray> &json) {
    return json ? QJsonDocument::fromJson("[" + *json + "]").array().at(0)
                : QJsonValue(QJsonValue::Undefined);
}

// The bytes libplist writes for the document it reads from xml.
QByteArray libplistRewrite(const QByteArray &xml) {
    // Stays null when libplist cannot parse the text, which is how failure is noticed; the caller
    // then gets an empty array.
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    if (!root)
        return QByteArray();
    // libplist allocates this buffer and wants it back through plist_to_xml_free. The QByteArray
    // below makes its own copy, so the buffer may be released only after that line, while the tree
    // can go earlier.
    char *rewritten = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &rewritten, &length);
    plist_free(root);
    const QByteArray bytes(rewritten, qsizetype(length));
    plist_to_xml_free(rewritten);
    return bytes;
}

QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPropertyList : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row; a failure here
    // keeps the test body from running.
    void init() { QVERIFY(dir_.isValid()); }

    void roundTripWithPython_data();
    void roundTripWithPython();
    void numbersTakeTheirKind_data();
    void numbersTakeTheirKind();
    void unstorableValuesAreRefused_data();
    void unstorableValuesAreRefused();
    void failedWriteKeepsFormerFile();
    void unreadableFilesReadAsNothing_data();
    void unreadableFilesReadAsNothing();
    void writtenAsLibplistWrites_data();
    void writtenAsLibplistWrites();
    void cachedReadsMatchFreshReads_data();
    void cachedReadsMatchFreshReads();

private:
    // Names are shared across the whole object, as dir_ is made once. "never.plist" and
    // "missing.plist" have to stay absent, so no test may create them.
    QString path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
};

// Python writes a value, we read it; we write what we read, Python reads it: same kinds both ways.
void TestPropertyList::roundTripWithPython_data() {
    QTest::addColumn<QString>("pythonValue");
    QTest::addColumn<QByteArray>("typed");
    QTest::newRow("text with markup and non-ASCII")
        << QStringLiteral(R"({"t": "a<&>\"' é 中 😀", "": ""})")
        << QByteArray(R"(["dict",{"t":["string","a<&>\"' é 中 😀"],"":["string",""]}])");
    // The last two numbers are the limits of a signed 64-bit integer. They would lose their final
    // digits if they passed through a double on the way.
    QTest::newRow("integers") << QStringLiteral("[0, -7, 9223372036854775807, -9223372036854775808]")
                              << QByteArray(
                                     R"(["array",[["integer",0],["integer",-7],)"
                                     R"(["integer",9223372036854775807],["integer",-9223372036854775808]]])");
    QTest::newRow("reals") << QStringLiteral("[0.1, -2.5e-10, 1e300]")
                           << QByteArray(R"(["array",[["real",0.1],["real",-2.5e-10],["real",1e300]]])");
    QTest::newRow("booleans") << QStringLiteral("{'yes': True, 'no': False}")
                              << QByteArray(R"(["dict",{"yes":["bool",true],"no":["bool",false]}])");
    QTest::newRow("nested and empty")
        << QStringLiteral("{'a': [1, {'b': [], 'c': {}}], 'd': {'e': 'f'}}")
        << QByteArray(R"(["dict",{"a":["array",[["integer",1],["dict",{"b":["array",[]],"c":["dict",{}]}]]],)"
                      R"("d":["dict",{"e":["string","f"]}]}])");
    // A Python datetime without a zone is taken as UTC, which is why the expected text has the
    // same clock time followed by Z.
    QTest::newRow("date and data")
        << QStringLiteral("[datetime.datetime(2024, 2, 29, 13, 5, 7), b'\\x00\\x01\\xff']")
        << QByteArray(R"(["array",[["date","2024-02-29T13:05:07Z"],["data","AAH/"]]])");
}

void TestPropertyList::roundTripWithPython() {
    QFETCH(QString, pythonValue);
    QFETCH(QByteArray, typed);
    const QJsonValue expected = parsed(typed);
    QVERIFY(PythonPlist::write(path("python.plist"), pythonValue));

    const std::optional<QVariant> read = PropertyList::readFile(path("python.plist"));
    QVERIFY(read);
    QCOMPARE(describe(*read), expected);

    // Writes the value that was read, not one built here, so a kind lost while reading would also
    // show in what Python finds.
    QString error;
    QVERIFY2(PropertyList::writeFile(path("ours.plist"), *read, &error), qPrintable(error));
    QCOMPARE(parsed(PythonPlist::describe(path("ours.plist"))), expected);
}

// Values as they come from JSON: whole numbers become integers, every other number a real.
void TestPropertyList::numbersTakeTheirKind_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("typed");
    QTest::newRow("whole double") << QVariant(3.0) << QByteArray(R"(["integer",3])");
    QTest::newRow("negative whole double") << QVariant(-12.0) << QByteArray(R"(["integer",-12])");
    QTest::newRow("fraction") << QVariant(2.5) << QByteArray(R"(["real",2.5])");
    // 1e19 is whole but larger than 9223372036854775807, the greatest signed 64-bit integer, so it
    // has to stay a real.
    QTest::newRow("whole beyond 64 bits") << QVariant(1e19) << QByteArray(R"(["real",1e19])");
    // The nearest double to 18446744073709551615 is 18446744073709551616, which is what
    // 1.8446744073709552e19 denotes.
    QTest::newRow("unsigned beyond signed 64 bits")
        << QVariant(qulonglong(18446744073709551615ULL)) << QByteArray(R"(["real",1.8446744073709552e19])");
    QTest::newRow("int") << QVariant(42) << QByteArray(R"(["integer",42])");
    // The variant holds a QJsonObject, not a QVariantMap, and its numbers are JSON numbers: 1 must
    // come out as an integer and 1.5 as a real, also below the top level.
    QTest::newRow("JSON object")
        << QVariant(QJsonDocument::fromJson(R"({"n":1,"x":1.5,"b":true,"l":["s"]})").object())
        << QByteArray(R"(["dict",{"n":["integer",1],"x":["real",1.5],"b":["bool",true],)"
                      R"("l":["array",[["string","s"]]]}])");
}

void TestPropertyList::numbersTakeTheirKind() {
    QFETCH(QVariant, value);
    QFETCH(QByteArray, typed);
    QVERIFY(PropertyList::writeFile(path("n.plist"), value));
    // Python shows which kind stands in the file; the next line shows that our own reader agrees.
    // Each row overwrites the same file.
    QCOMPARE(parsed(PythonPlist::describe(path("n.plist"))), parsed(typed));
    QCOMPARE(describe(*PropertyList::readFile(path("n.plist"))), parsed(typed));
}

void TestPropertyList::unstorableValuesAreRefused_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("place");
    // A refusal at the root is reported as "the value", while a deeper one gives a quoted path.
    QTest::newRow("invalid") << QVariant() << QStringLiteral("the value");
    QTest::newRow("null") << QVariant::fromValue(nullptr) << QStringLiteral("the value");
    // Indexes count from zero: [1] picks the inner list and the second [1] picks the null after
    // the 2.
    QTest::newRow("null in a list") << QVariant(
                                           QVariantList{1, QVariantList{2, QVariant::fromValue(nullptr)}})
                                    << QStringLiteral("\"[1][1]\"");
    // Map members are joined with a dot, so member b inside member a is "a.b"; list indexes follow
    // without one, as in "k[1]" below.
    QTest::newRow("null member") << QVariant(QVariantMap{{"a", QVariantMap{{"b", QVariant()}}}})
                                 << QStringLiteral("\"a.b\"");
    QTest::newRow("JSON null member")
        << QVariant(QJsonDocument::fromJson(R"({"k":[true,null]})").object()) << QStringLiteral("\"k[1]\"");
    // XML 1.0 has no way to write the character NUL, not even as an escape, so the text is
    // refused.
    QTest::newRow("NUL in text") << QVariant(QVariantMap{{"t", QStringLiteral("a\u0000b")}})
                                 << QStringLiteral("\"t\"");
    QTest::newRow("kind without a form") << QVariant(QVariantList{QSize(1, 2)}) << QStringLiteral("\"[0]\"");
}

void TestPropertyList::unstorableValuesAreRefused() {
    QFETCH(QVariant, value);
    QFETCH(QString, place);
    // A good file has to exist first, so that the refused write has something it could damage.
    QVERIFY(PropertyList::writeFile(path("kept.plist"), QVariantMap{{"old", 1}}));
    const QByteArray former = contentOf(path("kept.plist"));

    QString error;
    QVERIFY(!PropertyList::writeFile(path("kept.plist"), value, &error));
    // Only the beginning is compared: the message must open with the place, and the wording after
    // it is free.
    QVERIFY2(error.startsWith(place), qPrintable(error));
    QCOMPARE(contentOf(path("kept.plist")), former);
    // The error argument may be left out. A refused write to a new path must not leave an empty or
    // partial file there.
    QVERIFY(!PropertyList::writeFile(path("never.plist"), value));
    QVERIFY(!QFile::exists(path("never.plist")));
}

void TestPropertyList::failedWriteKeepsFormerFile() {
    // A folder of its own, because it is made read-only and its listing is compared as a whole at
    // the end.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("map.plist"));
    QVERIFY(PropertyList::writeFile(file, QVariantMap{{"kept", true}}));
    const QByteArray former = contentOf(file);
    QString error;
    {
        // Lives only for this block, so the comparisons below run after its destructor.
        ReadOnlyFolder readOnly(folder.path());
        QVERIFY(!PropertyList::writeFile(file, QVariantMap{{"new", 2}}, &error));
    }
    QVERIFY2(error.contains(file), qPrintable(error));
    QCOMPARE(contentOf(file), former);
    // A single name means the failed write left no other visible file, such as a half-written one,
    // beside the old file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("map.plist")});
}

void TestPropertyList::unreadableFilesReadAsNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not XML") << QByteArray("key = value\n");
    // The text breaks off after a key, with neither its value nor the closing tags.
    QTest::newRow("cut short") << QByteArray(
        R"(<?xml version="1.0"?><plist version="1.0"><dict><key>a</key>)");
}

void TestPropertyList::unreadableFilesReadAsNothing() {
    QFETCH(QByteArray, content);
    QFile file(path("bad.plist"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // Both a file that cannot be parsed and a path with no file give an empty optional, not an
    // invalid variant inside a filled one.
    QVERIFY(!PropertyList::readFile(path("bad.plist")));
    QVERIFY(!PropertyList::readFile(path("missing.plist")));
}

// Files keep the layout they had when libplist wrote them.
void TestPropertyList::writtenAsLibplistWrites_data() {
    QTest::addColumn<QVariant>("value");
    QByteArray bytes;
    // The cast keeps the low eight bits, so i = 37 gives 259 and is stored as 3. As 7 and 256
    // share no factor, the 200 bytes all differ, and they make 268 base64 characters.
    for (int i = 0; i < 200; ++i)
        bytes.append(char(i * 7));
    // Each pass wraps the former value in a new list, so the data ends up inside ten arrays. The
    // innermost also holds "at depth 0" and the outermost "at depth 9", which exercises the layout
    // at each level of indentation.
    QVariant nested = bytes;
    for (int depth = 0; depth < 10; ++depth)
        nested = QVariantList{nested, QStringLiteral("at depth %1").arg(depth)};
    QTest::newRow("map") << QVariant(QVariantMap{
        {"text", QStringLiteral("a<&>\"' ]]> \r\n\t é 中 😀")},
        {"k<&>", QString()},
        {"numbers", QVariantList{0, -7, 2.5, 0.1, 1.0 / 3, -2.5e-10, 1e300, 1e19, qint64(1) << 62}},
        {"flags", QVariantList{true, false}},
        {"empty", QVariantList{QVariantList(), QVariantMap(), QByteArray()}},
        {"date", QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 250), QTimeZone::utc())},
        {"before 2001", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 500), QTimeZone::utc())}});
    QTest::newRow("data at every depth") << nested;
    QTest::newRow("text root") << QVariant(QStringLiteral("top"));
}

void TestPropertyList::writtenAsLibplistWrites() {
    QFETCH(QVariant, value);
    const std::optional<QByteArray> xml = PropertyList::toXml(value);
    QVERIFY(xml);
    // libplist parses our text and writes it again; equal bytes mean that our layout is its own.
    // Text it cannot parse comes back empty and fails here too.
    QCOMPARE(*xml, libplistRewrite(*xml));
}

// What the cache answers after its own write or another writer's is what a fresh read answers.
void TestPropertyList::cachedReadsMatchFreshReads_data() {
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("pythonValue");
    // A null string marks the rows where no other writer touches the file; the test asks isNull.
    const QString none;
    QTest::newRow("plain map") << QVariant(QVariantMap{{"s", "t"}, {"i", qint64(2)}, {"r", 2.5}}) << none;
    // 2.0 is stored as an integer, so the cache must not simply hand back the double it was given.
    QTest::newRow("whole real") << QVariant(QVariantMap{{"r", 2.0}}) << none;
    QTest::newRow("int and JSON")
        << QVariant(QVariantMap{{"i", 3}, {"j", QJsonDocument::fromJson(R"({"a":[1,2.5]})").object()}})
        << none;
    QTest::newRow("date with milliseconds")
        << QVariant(QVariantList{QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), QTimeZone::utc())})
        << none;
    // Only one letter changes, so the size of the file cannot tell the cache that its copy is out
    // of date.
    QTest::newRow("rewritten by Python, same size")
        << QVariant(QVariantMap{{"k", "a"}}) << QStringLiteral("{'k': 'b'}");
    QTest::newRow("rewritten by Python, whole real")
        << QVariant(QVariantMap{{"k", qint64(1)}}) << QStringLiteral("{'k': 1.0}");
}

void TestPropertyList::cachedReadsMatchFreshReads() {
    QFETCH(QVariant, written);
    QFETCH(QString, pythonValue);
    const QString file = path("cached.plist");
    PropertyListCache cache;
    QVERIFY(cache.writeFile(file, written));
    const qint64 ourSize = QFileInfo(file).size();
    if (!pythonValue.isNull()) {
        // Reads once before Python rewrites the file, so the cache has had every chance to hold
        // the old value.
        QVERIFY(cache.readFile(file));
        QVERIFY(PythonPlist::write(file, pythonValue));
        // Guards the row itself: if the two writers' layouts differed in length, it would no
        // longer test a change of equal size.
        if (QTest::currentDataTag() == QLatin1String("rewritten by Python, same size"))
            QCOMPARE(QFileInfo(file).size(), ourSize);
    }
    // The second pass asks the cache again after it has answered once for the file's present
    // state.
    for (int read = 0; read < 2; ++read) {
        const std::optional<QVariant> cached = cache.readFile(file);
        const std::optional<QVariant> fresh = PropertyList::readFile(file);
        QVERIFY(cached && fresh);
        // Both comparisons are needed. QVariant treats an integer 2 and a real 2.0 as equal, which
        // the kinds tell apart, while describe drops the milliseconds that the plain comparison
        // sees.
        QCOMPARE(describe(*cached), describe(*fresh));
        QCOMPARE(*cached, *fresh);
    }
}

QTEST_GUILESS_MAIN(TestPropertyList)
#include "tst_plist.moc"
