// Named maps through the real bridge: the files the plugin writes read back with the same kinds by
// Python's plistlib, and files Python wrote read by the plugin.
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "core/LumoViewController.h"
#include "platform/storage/ApplicationFolders.h"
#include "tests/fixtures/plist/PythonPlist.h"
#include "tests/fixtures/plist/ReadOnlyFolder.h"

#include <QFileInfo>

namespace {

// These two words stand for states of the map file in the rows. Any other text is taken as a
// Python value, so neither can be used as one.
const QString garbage = QStringLiteral("garbage");
const QString noFile = QStringLiteral("none");

// The default name is the "m" that the rows pass as their first argument, so both must change
// together.
QString mapFile(const QString &name = QStringLiteral("m")) {
    return ApplicationFolders::documentsDir() + QLatin1Char('/') + name;
}

QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lays the map file as a row describes it: none, bytes that are no property list, or a Python value.
bool layMapFile(const QString &state) {
    // Removed first in every case, so no row inherits the map of the one before and a newly laid
    // file is a new one on disk.
    QFile::remove(mapFile());
    if (state == noFile)
        return true;
    if (state != garbage)
        return PythonPlist::write(mapFile(), state);
    QFile file(mapFile());
    return file.open(QIODevice::WriteOnly) && file.write("not a property list") > 0;
}

} // namespace

// The rows share one harness but no map: each test lays the file it needs before it calls the
// plugin.
class StorageHashmapTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageHarness> harness_;

    // The outcome of one call: its kind and its message as JSON text.
    QPair<QString, QString> call(const QString &action, const QString &args) {
        LumoViewController *page = harness_->currentPage();
        const QVariantMap outcome = harness_->call(page, QStringLiteral("Hashmap"), action, args);
        // An unanswered call gets a kind that no row expects, so it fails at the comparison of
        // kinds.
        if (!outcome.value(QStringLiteral("done")).toBool())
            return {QStringLiteral("none"), QString()};
        // Reads the newest outcome, so it must follow its own call directly. As JSON text, a text
        // answer keeps its quotes, which is why the rows expect "OK" with quotes and a missing map
        // as a bare null.
        const QString message =
            harness_->run(page, QStringLiteral("JSON.stringify(outcomes[outcomes.length - 1].message)"))
                .toString();
        return {outcome.value(QStringLiteral("kind")).toString(), message};
    }

private slots:
    void initTestCase() { harness_ = std::make_unique<PageHarness>(); }
    void cleanupTestCase() { harness_.reset(); }

    void answers_data();
    void answers();
    void failedWriteKeepsTheMap();
    void changesByOtherWritersAreSeen_data();
    void changesByOtherWritersAreSeen();
    void namesThatLeaveDocumentsAreRefused_data();
    void namesThatLeaveDocumentsAreRefused();
};

// Each row: the map file before, the call, its answer (for errors: a part of the text), and the file
// after: unchanged to the byte, none, or holding what Python wrote from a value.
void StorageHashmapTest::answers_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");
    // Left null on purpose: answers() takes a null text to mean that the file must keep its exact
    // bytes.
    const QString same;
    // clang-format off
    QTest::newRow("set creates the map") << noFile << "set" << R"(["m","k",1])" << "success" << R"("OK")" << "{'k': 1}";
    QTest::newRow("set replaces a value by one of another kind")
        << "{'k': 1, 'o': 'x'}" << "set" << R"(["m","k",{"a":[true,2.5,"t",-3]}])" << "success" << R"("OK")"
        << "{'k': {'a': [True, 2.5, 't', -3]}, 'o': 'x'}";
    QTest::newRow("set of null is refused") << "{'k': 1}" << "set" << R"(["m","k",null])" << "error" << "is null" << same;
    // The message names the way to the null, from the key "n" through "a" to "b". The backslashes
    // are part of the expected text, because the message is compared in its JSON form.
    QTest::newRow("set of a nested null is refused")
        << "{'k': 1}" << "set" << R"(["m","n",{"a":{"b":null}}])" << "error" << R"(\"n.a.b\" is null)" << same;
    QTest::newRow("set without a value is refused") << noFile << "set" << R"(["m","k"])" << "error" << "null" << noFile;
    QTest::newRow("set with a key that is no text") << noFile << "set" << R"(["m",3,1])" << "error" << "key" << noFile;
    QTest::newRow("set overwrites an unparsable file") << garbage << "set" << R"(["m","k","v"])" << "success" << R"("OK")" << "{'k': 'v'}";
    // A requested key that the map lacks is answered with null, not left out, so the page finds
    // each key it asked for.
    QTest::newRow("get answers every requested key")
        << "{'a': 1, 'b': 'x'}" << "get" << R"(["m",["a","c"]])" << "success" << R"({"a":1,"c":null})" << same;
    QTest::newRow("get with keys that are no array") << "{'a': 1}" << "get" << R"(["m","a"])" << "error" << "array" << same;
    QTest::newRow("get on no map") << noFile << "get" << R"(["m",["a"]])" << "success" << "null" << noFile;
    QTest::newRow("readKeys on no map") << noFile << "readKeys" << R"(["m"])" << "success" << "null" << noFile;
    QTest::newRow("readValues on no map") << noFile << "readValues" << R"(["m"])" << "success" << "null" << noFile;
    QTest::newRow("readAll on no map") << noFile << "readAll" << R"(["m"])" << "success" << "null" << noFile;
    // Reading a file that cannot be parsed answers like no map and leaves its bytes alone. Only a
    // set, as in the row further up, replaces it.
    QTest::newRow("readAll of an unparsable file") << garbage << "readAll" << R"(["m"])" << "success" << "null" << garbage;
    QTest::newRow("readAll of a list root") << "['a']" << "readAll" << R"(["m"])" << "success" << "null" << same;
    QTest::newRow("readKeys") << "{'a': 1, 'b': 'x'}" << "readKeys" << R"(["m"])" << "success" << R"(["a","b"])" << same;
    QTest::newRow("readValues") << "{'a': 1, 'b': 'x'}" << "readValues" << R"(["m"])" << "success" << R"([1,"x"])" << same;
    // Whole numbers, reals and booleans must stay distinct: 2 is not 2.5, and True does not become
    // 1. The expected answer lists the keys in alphabetical order, whatever order Python was
    // given.
    QTest::newRow("readAll keeps kinds")
        << "{'i': 2, 'r': 2.5, 't': True, 'f': False, 's': 'é中', 'l': [1, 'a'], 'd': {'x': 'y'}}" << "readAll" << R"(["m"])"
        << "success" << R"({"d":{"x":"y"},"f":false,"i":2,"l":[1,"a"],"r":2.5,"s":"é中","t":true})" << same;
    // The doubled backslashes leave Python its own escapes for the bytes 00 and ff, which are
    // "AP8=" in Base64. The date comes as a text with milliseconds and a Z.
    QTest::newRow("dates and data from other writers arrive as texts")
        << "{'d': datetime.datetime(2024, 2, 29, 13, 5, 7), 'b': b'\\x00\\xff'}" << "readAll" << R"(["m"])"
        << "success" << R"({"b":"AP8=","d":"2024-02-29T13:05:07.000Z"})" << same;
    // The file is given by value here, not as unchanged, so the plugin is free to write it again
    // as long as it holds the same.
    QTest::newRow("remove of absent keys keeps the map") << "{'a': 1}" << "remove" << R"(["m",["zz"]])" << "success" << R"("OK")" << "{'a': 1}";
    QTest::newRow("remove deletes the listed keys")
        << "{'a': 1, 'b': 2.5}" << "remove" << R"(["m",["a","zz"]])" << "success" << R"("OK")" << "{'b': 2.5}";
    // Removing from a map that does not exist is an error, while clearing one, two rows below, is
    // a success.
    QTest::newRow("remove on no map") << noFile << "remove" << R"(["m",["a"]])" << "error" << "no map" << noFile;
    QTest::newRow("clear deletes the map") << "{'a': 1}" << "clear" << R"(["m"])" << "success" << R"("OK")" << noFile;
    QTest::newRow("clear on no map") << noFile << "clear" << R"(["m"])" << "success" << R"("OK")" << noFile;
    // clang-format on
}

void StorageHashmapTest::answers() {
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QString, args);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, after);
    QVERIFY(layMapFile(before));
    // Read before the call, as this is the only record of the bytes that the rows for an unchanged
    // file are compared with.
    const QByteArray formerContent = contentOf(mapFile());

    const auto [answerKind, answer] = call(action, args);
    QCOMPARE(answerKind, kind);
    // Errors are checked for a telling part of their text, all other answers in full.
    if (kind == QLatin1String("error"))
        QVERIFY2(answer.contains(message), qPrintable(answer));
    else
        QCOMPARE(answer, message);

    if (after.isNull() || after == garbage) {
        QCOMPARE(contentOf(mapFile()), formerContent);
    } else if (after == noFile) {
        QVERIFY(!QFile::exists(mapFile()));
    } else {
        // Python writes the expected value to a second file and then describes both, so the
        // comparison covers values and kinds and does not depend on how either writer lays out its
        // bytes. The second file lies beside the map and is removed afterwards.
        const QString expected = mapFile(QStringLiteral("expected"));
        QVERIFY(PythonPlist::write(expected, after));
        QCOMPARE(PythonPlist::describe(mapFile()), PythonPlist::describe(expected));
        QFile::remove(expected);
    }
}

void StorageHashmapTest::failedWriteKeepsTheMap() {
    // The map has to exist and hold the key "kept". Otherwise the remove below would fail for want
    // of a map, and not because of the folder.
    QVERIFY(layMapFile(QStringLiteral("{'kept': 'yes'}")));
    const QByteArray former = contentOf(mapFile());
    // Declared outside the block so that the answers outlive the read-only guard, which ends with
    // it. The checks then run after the guard is gone.
    QPair<QString, QString> set;
    QPair<QString, QString> remove;
    {
        // The plugin acts on this (the main) thread, so the folder is read-only for it too.
        ReadOnlyFolder readOnly(ApplicationFolders::documentsDir());
        set = call(QStringLiteral("set"), QStringLiteral(R"(["m","new",1])"));
        remove = call(QStringLiteral("remove"), QStringLiteral(R"(["m",["kept"]])"));
    }
    QCOMPARE(set.first, QStringLiteral("error"));
    QVERIFY2(set.second.contains(QStringLiteral("not saved")), qPrintable(set.second));
    QCOMPARE(remove.first, QStringLiteral("error"));
    QCOMPARE(contentOf(mapFile()), former);
}

// Each row: what another writer leaves in the map file between two reads, and the second answer.
void StorageHashmapTest::changesByOtherWritersAreSeen_data() {
    QTest::addColumn<QString>("otherWriter");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("rewritten, same size") << "{'k': 'b', 'n': 1}" << R"({"k":"b","n":1})";
    QTest::newRow("rewritten, other kinds") << "{'k': 2.5, 'n': [True]}" << R"({"k":2.5,"n":[true]})";
    QTest::newRow("removed") << noFile << "null";
    QTest::newRow("garbled") << garbage << "null";
    // clang-format on
}

void StorageHashmapTest::changesByOtherWritersAreSeen() {
    QFETCH(QString, otherWriter);
    QFETCH(QString, message);
    const QString keys = QStringLiteral(R"(["m",["k","n"]])");
    QVERIFY(layMapFile(QStringLiteral("{'k': 'a'}")));
    // Makes the plugin itself the last writer, and the get that follows makes it read the map too.
    // If it answered from a copy kept from either call, the second get would show the old values.
    QCOMPARE(call(QStringLiteral("set"), QStringLiteral(R"(["m","n",1])")).first, QStringLiteral("success"));
    QCOMPARE(call(QStringLiteral("get"), keys).second, QStringLiteral(R"({"k":"a","n":1})"));
    const qint64 sizeBefore = QFileInfo(mapFile()).size();

    // Python rewrites the file in place, so it keeps its inode as well.
    const bool pythonValue = otherWriter != noFile && otherWriter != garbage;
    // Python values skip layMapFile(), which would delete the file first and so give it a new
    // inode. The other two states need it.
    QVERIFY(pythonValue ? PythonPlist::write(mapFile(), otherWriter) : layMapFile(otherWriter));
    // Proves that the row does what its name says: if the sizes differed, it would no longer test
    // a change that size alone cannot reveal.
    if (QTest::currentDataTag() == QLatin1String("rewritten, same size"))
        QCOMPARE(QFileInfo(mapFile()).size(), sizeBefore);
    QCOMPARE(call(QStringLiteral("get"), keys).second, message);
}

void StorageHashmapTest::namesThatLeaveDocumentsAreRefused_data() {
    // The names are JSON as the page would send it, quotes included, so that the last row can pass
    // a number where a text is due.
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << R"("")";
    QTest::newRow("dot") << R"(".")";
    QTest::newRow("dot dot") << R"("..")";
    QTest::newRow("into the parent") << R"("../escaped")";
    QTest::newRow("absolute") << R"("/tmp/escaped")";
    QTest::newRow("no text") << "42";
}

void StorageHashmapTest::namesThatLeaveDocumentsAreRefused() {
    QFETCH(QString, name);
    const QString home = ApplicationFolders::homeDir();
    // Taken before the calls, so that an entry added to or missing from the home folder shows up
    // in the comparison at the end.
    const QStringList homeBefore = QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // One argument list serves all three actions, so a name has to be refused for writing, reading
    // and deleting alike.
    for (const char *action : {"set", "readAll", "clear"}) {
        const auto [kind, answer] =
            call(QString::fromLatin1(action), QStringLiteral("[%1,\"k\",1]").arg(name));
        QCOMPARE(kind, QStringLiteral("error"));
    }
    QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), homeBefore);
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/escaped")));
}

LUMO_TEST_MAIN(StorageHashmapTest)
#include "tst_storage_hashmap.moc"
