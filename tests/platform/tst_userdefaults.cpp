/*
 * Checks a key-value store kept in a property list file, and the application details read from
 * Info.plist. The store tests change values through one UserDefaults and often open a second one
 * on the same path, which shows what reached the disk and not just memory. Each test and each data
 * row starts with a new temporary home and no store file. The last two tests also change the
 * folders held by ApplicationFolders, which outlive a single test, so each sets the ones it relies
 * on.
 */
#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/ApplicationInfo.h"
#include "platform/storage/UserDefaults.h"
#include "tests/fixtures/plist/ReadOnlyFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// LUMO_FIXTURES_DIR has to be defined by the build as a string literal, since it is joined to the
// rest of the path at compile time.
const QString fixtureApp = QStringLiteral(LUMO_FIXTURES_DIR "/plist/app");

} // namespace

class TestUserDefaults : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Replacing the optional's content destroys the former QTemporaryDir and removes its
        // files, so nothing stored by one row is seen by the next.
        home_.emplace();
        QVERIFY(home_->isValid());
        storePath_ = home_->filePath(QStringLiteral("store.plist"));
    }

    void valuesKeepTheirKindAcrossReopening_data();
    void valuesKeepTheirKindAcrossReopening();
    void refusedChangeLeavesStoreAndFile_data();
    void refusedChangeLeavesStoreAndFile();
    void removeTouchesOnlyStoredKeys();
    void unreadableFileOpensEmptyAndIsReplaced();
    void standardStoreFollowsHomeAndBundle();
    void applicationInfoFromInfoPlist();

private:
    std::optional<QTemporaryDir> home_;
    QString storePath_;
};

void TestUserDefaults::valuesKeepTheirKindAcrossReopening_data() {
    QTest::addColumn<QVariant>("value");
    // Kept apart from the value written because the kind may change: 1.0 goes in as a double and
    // comes back as the 64-bit integer 1.
    QTest::addColumn<QVariant>("readBack");
    QTest::newRow("text") << QVariant(QStringLiteral("zk:é")) << QVariant(QStringLiteral("zk:é"));
    QTest::newRow("whole number") << QVariant(1.0) << QVariant(qint64(1));
    QTest::newRow("fraction") << QVariant(0.25) << QVariant(0.25);
    QTest::newRow("boolean") << QVariant(false) << QVariant(false);
    const QVariantMap object{{"list", QVariantList{qint64(1), QStringLiteral("two"), true}},
                             {"empty", QVariantMap()}};
    QTest::newRow("object") << QVariant(object) << QVariant(object);
}

void TestUserDefaults::valuesKeepTheirKindAcrossReopening() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, readBack);
    UserDefaults store(storePath_);
    QVERIFY(store.set(QStringLiteral("k"), value));
    // The kind is compared by itself, as QVariant finds 1.0 and 1 equal. The store that took the
    // value must already answer with the kind a reopened one will give.
    QCOMPARE(store.get(QStringLiteral("k")).metaType(), readBack.metaType());

    const UserDefaults reopened(storePath_);
    const QVariant stored = reopened.get(QStringLiteral("k"));
    QCOMPARE(stored.metaType(), readBack.metaType());
    QCOMPARE(stored, readBack);
}

// A null anywhere, or a file that cannot be replaced: the store and its file stay as they were.
void TestUserDefaults::refusedChangeLeavesStoreAndFile_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("null") << QVariant::fromValue(nullptr) << false;
    QTest::newRow("nested null") << QVariant(QVariantMap{{"a", QVariantList{1, QVariant()}}}) << false;
    // 7 can be stored, so here the refusal comes from the folder alone.
    QTest::newRow("read-only folder") << QVariant(7) << true;
}

void TestUserDefaults::refusedChangeLeavesStoreAndFile() {
    QFETCH(QVariant, value);
    QFETCH(bool, readOnly);
    UserDefaults store(storePath_);
    QVERIFY(store.set(QStringLiteral("kept"), QStringLiteral("old")));
    QVERIFY(store.set(QStringLiteral("k"), 1));
    const QByteArray former = contentOf(storePath_);

    std::optional<ReadOnlyFolder> folder;
    // Made only after the two values above are saved, since those writes need the folder to be
    // writable.
    if (readOnly)
        folder.emplace(home_->path());
    QString error;
    QVERIFY(!store.set(QStringLiteral("k"), value, &error));
    QVERIFY(!error.isEmpty());
    // Tries a key that does not exist yet; the dictionary compared below shows that it was not
    // added in memory either.
    QVERIFY(!store.set(QStringLiteral("new"), value));
    // Removing a stored key has to rewrite the file, so it fails as well. In the other rows it
    // would succeed and spoil the comparison below.
    if (readOnly)
        QVERIFY(!store.remove(QStringLiteral("kept")));
    folder.reset();

    QCOMPARE(store.dictionary(), (QVariantMap{{"kept", QStringLiteral("old")}, {"k", qint64(1)}}));
    QCOMPARE(contentOf(storePath_), former);
}

void TestUserDefaults::removeTouchesOnlyStoredKeys() {
    UserDefaults store(storePath_);
    // Removing a key that is not there counts as success and writes nothing, so no file appears.
    QVERIFY(store.remove(QStringLiteral("absent")));
    QVERIFY(!QFile::exists(storePath_));

    for (const char *key : {"zk:a", "zk:b", "other"})
        QVERIFY(store.set(QString::fromLatin1(key), true));
    // One absent key among stored ones does not stop the others from being removed.
    QVERIFY(
        store.remove(QStringList{QStringLiteral("zk:a"), QStringLiteral("zk:b"), QStringLiteral("absent")}));
    QCOMPARE(store.keys(), QStringList{QStringLiteral("other")});
    QCOMPARE(UserDefaults(storePath_).keys(), QStringList{QStringLiteral("other")});
}

void TestUserDefaults::unreadableFileOpensEmptyAndIsReplaced() {
    QFile file(storePath_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Well-formed XML whose root is an array, so it has no keys to offer.
    file.write("<plist><array><string>not a dictionary</string></array></plist>");
    file.close();

    UserDefaults store(storePath_);
    QVERIFY(store.keys().isEmpty());
    // The first change replaces the unusable file with a proper dictionary.
    QVERIFY(store.set(QStringLiteral("k"), QStringLiteral("v")));
    QCOMPARE(UserDefaults(storePath_).dictionary(), (QVariantMap{{"k", QStringLiteral("v")}}));
}

// The application's store is named after its bundle, lives in the home's preferences and is read
// again from disk when the home changes.
void TestUserDefaults::standardStoreFollowsHomeAndBundle() {
    ApplicationFolders::setAppDir(fixtureApp);
    QVERIFY(ApplicationFolders::setHomeDir(home_->path()));
    // The file name is the fixture's bundle identifier, test.lumo.fixture, with .plist added.
    const QString path = home_->filePath(QStringLiteral("Library/Preferences/test.lumo.fixture.plist"));
    QCOMPARE(UserDefaults::standardPath(), path);
    QVERIFY(UserDefaults::standard().set(QStringLiteral("zk:kept"), 5));
    QVERIFY(QFile::exists(path));

    QTemporaryDir otherHome;
    QVERIFY(ApplicationFolders::setHomeDir(otherHome.path()));
    // The new home has no preferences yet, so an answer of true would mean values were carried
    // over from the first one.
    QVERIFY(!UserDefaults::standard().contains(QStringLiteral("zk:kept")));

    QVERIFY(ApplicationFolders::setHomeDir(home_->path()));
    // Going back finds the value again, now as the 64-bit integer 5 although a plain int was set.
    QCOMPARE(UserDefaults::standard().get(QStringLiteral("zk:kept")), QVariant(qint64(5)));
}

void TestUserDefaults::applicationInfoFromInfoPlist() {
    const ApplicationInfo info = ApplicationInfo::fromFile(fixtureApp + QStringLiteral("/Info.plist"));
    QCOMPARE(info.bundleIdentifier(), QStringLiteral("test.lumo.fixture"));
    QCOMPARE(info.bundleVersion(), QStringLiteral("42"));
    QCOMPARE(info.shortVersionString(), QStringLiteral("1.2.3"));
    QCOMPARE(info.displayName(), QStringLiteral("Lumo & 示例"));
    QCOMPARE(info.executable(), QStringLiteral("lumo-debug"));
    QCOMPARE(info.value(QStringLiteral("UIRequiresFullScreen")), QVariant(true));

    // This folder holds no Info.plist. current() must therefore turn empty and not go on answering
    // with the fixture's details.
    ApplicationFolders::setAppDir(home_->path());
    QVERIFY(ApplicationInfo::current().bundleIdentifier().isEmpty());
    QVERIFY(ApplicationInfo::current().properties().isEmpty());
}

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
