// Settings through the real bridge: the "zk:" prefix, answers of each action, and settings that
// survive a restart of lumo-debug.
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "core/LumoViewController.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/UserDefaults.h"
#include "tests/fixtures/plist/PythonPlist.h"
#include "tests/fixtures/plist/ReadOnlyFolder.h"

namespace {

// Removing the keys already held before setting the new ones means that nothing an earlier row
// stored can leak into this one. Both steps must report success, because a row run on a
// half-filled store would prove nothing.
void resetStore(const QVariantMap &entries) {
    UserDefaults &store = UserDefaults::standard();
    QVERIFY(store.remove(store.keys()));
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        QVERIFY(store.set(it.key(), it.value()));
}

} // namespace

// The rows of one run share a single harness and its page, so each test must first bring the
// settings store to a known state itself. The restart test uses neither and starts separate
// processes instead.
class StorageSettingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageHarness> harness_;

private slots:
    void initTestCase() { harness_ = std::make_unique<PageHarness>(); }
    void cleanupTestCase() { harness_.reset(); }

    void answers_data();
    void answers();
    void aStoreThatCannotBeSavedAnswersError_data();
    void aStoreThatCannotBeSavedAnswersError();
    void settingsSurviveARestart();
};

// Each row: the store before, the call, its answer as "<JavaScript type> <text or JSON>" ("none" when
// no callback ran), and the store after (unchanged when not given).
void StorageSettingsTest::answers_data() {
    // The column types must match those named in the QFETCH lines of answers() exactly, the
    // optional one included, or the test run stops.
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("answer");
    // Holding nothing means "as it was before the call". An empty map is different: it would
    // demand that the store ends up empty.
    QTest::addColumn<std::optional<QVariantMap>>("after");
    const QVariantMap empty;
    const std::optional<QVariantMap> same;
    // Near misses of the prefix: one key without it, one with it in the middle, one in capitals
    // and one without the colon. Neither clear nor load may count these as page settings.
    const QVariantMap others{{"other", 1}, {"a.zk:b", 2}, {"ZK:c", 3}, {"zkd", 4}};
    QVariantMap withOthers = others;
    // The second key carries the prefix twice, which shows that load takes off one prefix and
    // leaves the rest: "zk:zk:b" comes out as "zk:b".
    withOthers.insert({{"zk:a", 5}, {"zk:zk:b", true}});
    // clang-format off
    QTest::newRow("get of an unset key answers a text default") << empty << "get" << R"(["k","d"])" << "string d" << same;
    QTest::newRow("get of an unset key answers a number default") << empty << "get" << R"(["k",5.5])" << "number 5.5" << same;
    QTest::newRow("get of an unset key answers an object default") << empty << "get" << R"(["k",{"o":[1]}])" << R"(object {"o":[1]})" << same;
    // JavaScript's typeof gives "object" for null, hence the answer "object null".
    QTest::newRow("get of an unset key answers a null default") << empty << "get" << R"(["k",null])" << "object null" << same;
    QTest::newRow("get without a default answers null") << empty << "get" << R"(["k"])" << "object null" << same;
    QTest::newRow("get answers the stored value, not the default")
        << QVariantMap{{"zk:k", QVariantMap{{"n", 1}}}} << "get" << R"(["k","d"])" << R"(object {"n":1})" << same;
    // The keys differ in the case of one letter. Asking for "Key" must find the 1 under "zk:Key"
    // and not the 2 under "zk:key".
    QTest::newRow("keys are case-sensitive")
        << QVariantMap{{"zk:Key", 1}, {"zk:key", 2}} << "get" << R"(["Key",0])" << "number 1" << same;
    // The page's "k" is looked up as "zk:k", which is not there, so the default 0 comes back
    // although a bare "k" holds 1.
    QTest::newRow("get does not see unprefixed keys") << QVariantMap{{"k", 1}} << "get" << R"(["k",0])" << "number 0" << same;
    // The bare "k" must stay beside the new "zk:k", and the list must keep both its order and the
    // kinds of its items.
    QTest::newRow("set stores under the prefix")
        << QVariantMap{{"k", 1}} << "set" << R"(["k",[true,"x"]])" << "string OK"
        << std::optional(QVariantMap{{"k", 1}, {"zk:k", QVariantList{true, "x"}}});
    QTest::newRow("a page key with the prefix gets it twice")
        << empty << "set" << R"(["zk:k",2])" << "string OK" << std::optional(QVariantMap{{"zk:zk:k", 2}});
    // A property list has no null, so the call is answered with an error, and the 1 stored earlier
    // must stay in place.
    QTest::newRow("set of null is refused") << QVariantMap{{"zk:k", 1}} << "set" << R"(["k",null])" << "error" << same;
    // The null sits two levels down, in a list inside an object, so looking at the outermost value
    // alone would not find it.
    QTest::newRow("set of a nested null is refused") << QVariantMap{{"zk:k", 1}} << "set" << R"(["k",{"a":[null]}])" << "error" << same;
    QTest::newRow("set with a key that is no text") << empty << "set" << R"([7,1])" << "error" << same;
    // Success is silent here: no callback runs. The bare "k" shows that the prefix is put on
    // before the key is removed.
    QTest::newRow("remove answers nothing") << QVariantMap{{"zk:k", 1}, {"k", 1}} << "remove" << R"(["k"])" << "none"
                                            << std::optional(QVariantMap{{"k", 1}});
    QTest::newRow("remove of an unset key answers nothing") << empty << "remove" << R"(["k"])" << "none" << same;
    QTest::newRow("clear answers nothing and leaves other keys") << withOthers << "clear" << "[]" << "none" << std::optional(others);
    QTest::newRow("clear with nothing stored answers nothing") << empty << "clear" << "[]" << "none" << same;
    QTest::newRow("load with nothing stored") << others << "load" << "[]" << "string {}" << same;
    // Load answers JSON text and not an object, so the type shown is "string" and the text after
    // it is the JSON itself.
    QTest::newRow("load shows page keys without the prefix once")
        << withOthers << "load" << "[]" << R"(string {"a":5,"zk:b":true})" << same;
    // clang-format on
}

void StorageSettingsTest::answers() {
    QFETCH(QVariantMap, before);
    QFETCH(QString, action);
    QFETCH(QString, args);
    QFETCH(QString, answer);
    QFETCH(std::optional<QVariantMap>, after);
    resetStore(before);
    // Taken before the call on purpose. Read afterwards, the "unchanged" rows would compare the
    // store with itself and could not fail.
    const QVariantMap expectedStore = after.value_or(UserDefaults::standard().dictionary());

    LumoViewController *page = harness_->currentPage();
    // Silence can only be seen by waiting it out, so rows that expect none get the shorter limit
    // of 300. The others return as soon as the answer arrives.
    const bool answers = answer != QLatin1String("none");
    const QVariantMap outcome =
        harness_->call(page, QStringLiteral("Setting"), action, args, answers ? 3000 : 300);
    if (!answers) {
        QVERIFY(!outcome.value(QStringLiteral("done")).toBool());
    } else if (answer == QLatin1String("error")) {
        QCOMPARE(outcome.value(QStringLiteral("kind")).toString(), QStringLiteral("error"));
    } else {
        QCOMPARE(outcome.value(QStringLiteral("kind")).toString(), QStringLiteral("success"));
        // The text is made inside the page, because the JavaScript type would be lost once the
        // value is turned into a QVariant. Strings are shown bare and other values as JSON, so 5.5
        // reads "number 5.5" and d reads "string d". The last entry of outcomes belongs to the
        // call just made.
        const QString shown = harness_
                                  ->run(page, QStringLiteral(R"(
            (m => typeof m + ' ' + (typeof m === 'string' ? m : JSON.stringify(m)))(outcomes[outcomes.length - 1].message)
        )"))
                                  .toString();
        QCOMPARE(shown, answer);
    }
    // The first comparison looks at the store in use, the second at a fresh one made on the same
    // path, so a change that was kept in memory but not saved would be noticed.
    QCOMPARE(UserDefaults::standard().dictionary(), expectedStore);
    QCOMPARE(UserDefaults(UserDefaults::standardPath()).dictionary(), expectedStore);
}

// Remove and clear, which answer nothing when they worked, answer ERROR when the store cannot be
// saved; the store keeps what it held.
void StorageSettingsTest::aStoreThatCannotBeSavedAnswersError_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("set") << "set"
                         << R"(["k",2])"
                         << "The setting was not saved: ";
    QTest::newRow("remove") << "remove"
                            << R"(["k"])"
                            << "The setting was not removed: ";
    QTest::newRow("clear") << "clear"
                           << "[]"
                           << "The settings were not cleared: ";
}

void StorageSettingsTest::aStoreThatCannotBeSavedAnswersError() {
    QFETCH(QString, action);
    QFETCH(QString, args);
    QFETCH(QString, message);
    // This has to come before the folder is made read-only, since filling the store needs to save
    // it.
    resetStore({{"zk:k", 1}, {"other", 2}});
    const QVariantMap stored = UserDefaults::standard().dictionary();
    // Declared outside the block so that the checks below run after readOnly has been destroyed,
    // whether they pass or fail.
    QVariantMap outcome;
    {
        // The plugin acts on this (the main) thread, so the folder is read-only for it too.
        ReadOnlyFolder readOnly(ApplicationFolders::preferencesDir());
        outcome = harness_->call(harness_->currentPage(), QStringLiteral("Setting"), action, args);
    }
    QCOMPARE(outcome.value(QStringLiteral("kind")).toString(), QStringLiteral("error"));
    const QString text = outcome.value(QStringLiteral("message")).toString();
    // The fixed beginning and the closing full stop are checked; the reason between them is left
    // open because it depends on the system.
    QVERIFY2(text.startsWith(message) && text.endsWith(QLatin1Char('.')), qPrintable(text));
    QCOMPARE(UserDefaults::standard().dictionary(), stored);
    QCOMPARE(UserDefaults(UserDefaults::standardPath()).dictionary(), stored);
}

// Two runs of lumo-debug on one home: the second sees what the first stored, kind and all.
void StorageSettingsTest::settingsSurviveARestart() {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../app/lumo-debug");
    QVERIFY2(QFile::exists(program), "lumo-debug is built beside the tests");
    QTemporaryDir home;
    // Runs the program to its end and returns its log. A log that cannot be opened gives an empty
    // text, which then fails the checks on its contents.
    const auto launch = [&](const QString &logName) {
        QProcess app;
        const QString log = home.filePath(logName);
        app.start(program, {QStringLiteral("--app"),
                            TestApplication::fixturePath(QStringLiteral("plist/settings-app")),
                            QStringLiteral("--home"), home.filePath(QStringLiteral("home")),
                            QStringLiteral("--headless"), QStringLiteral("--quit-after"), QStringLiteral("4"),
                            QStringLiteral("--log"), log});
        // The program is told to quit by itself, so this is just an upper bound of one minute. The
        // log is read after it, when the program has finished writing.
        app.waitForFinished(60000);
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString first = launch(QStringLiteral("first.log"));
    QVERIFY2(first.contains(QStringLiteral("launches before: 0")), qPrintable(first));
    QVERIFY2(first.contains(QStringLiteral("launch saved: OK")), qPrintable(first));
    const QString second = launch(QStringLiteral("second.log"));
    QVERIFY2(second.contains(QStringLiteral("launches before: 1")), qPrintable(second));

    const QString store =
        home.filePath(QStringLiteral("home/Library/Preferences/dev.lumo.tests.settings.plist"));
    // The count goes from 0 to 1 in the first run and to 2 in the second. The kind "integer" shows
    // that the number did not turn into a real or a text on its way through the file.
    QCOMPARE(PythonPlist::describe(store), QByteArray(R"(["dict",{"zk:launches":["integer",2]}])"));
}

LUMO_TEST_MAIN(StorageSettingsTest)
#include "tst_storage_settings.moc"
