// The application services plugin through the real bridge: overlays over their own page, shared
// variables and the access token, application information, directories, URL-scheme handlers from a
// private XDG registry, and the document preview it opens and closes.
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "../support/net/RawHttpServer.h"
#include "core/JsonText.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "platform/device/DeviceProfile.h"
#include "platform/storage/ApplicationFolders.h"
#include "plugins/app/ProgressOverlay.h"
#include "plugins/app/QLViewController.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace {

// The XDG folders GIO reads its URL-scheme handlers from; set before anything asks GIO.
QTemporaryDir &xdgRoot() {
    // Created on the first call and kept until the process ends, so the script, the desktop file
    // and the recorded location share one folder that outlives every test; Qt deletes it when
    // statics are destroyed.
    static QTemporaryDir dir;
    return dir;
}

// Both the script and runAppHandsTheLocationOver() use this path. Nothing creates the file before
// the handler runs, so its mere existence tells the test that the handler was started.
QString recordedLocationFile() {
    return xdgRoot().filePath(QStringLiteral("opened.txt"));
}

// A handler for "lumotest:" locations whose command writes the location it was given to a file.
void registerRecordingHandler() {
    const QString root = xdgRoot().path();
    QDir(root).mkpath(QStringLiteral("config"));
    QDir(root).mkpath(QStringLiteral("data/applications"));
    const QString script = root + QStringLiteral("/record.sh");
    QFile recorder(script);
    recorder.open(QIODevice::WriteOnly);
    // The script writes to a ".part" file and then renames it within the same folder, so the final
    // name never holds half a location; the test reads it as soon as it exists. printf '%s' adds
    // no newline, which the exact comparison needs.
    recorder.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + recordedLocationFile().toUtf8() +
                   ".part\" && mv \"" + recordedLocationFile().toUtf8() + ".part\" \"" +
                   recordedLocationFile().toUtf8() + "\"\n");
    recorder.close();
    // A file created through QFile is not executable, and the desktop entry runs the script
    // directly by its path, so the execute bit has to be set here.
    recorder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile desktop(root + QStringLiteral("/data/applications/lumo-recorder.desktop"));
    desktop.open(QIODevice::WriteOnly);
    // %u hands the location to the script as its single argument, the "$1" it writes out. The
    // MimeType line is what ties the entry to the lumotest scheme.
    desktop.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.toUtf8() +
                  " %u\nMimeType=x-scheme-handler/lumotest;\n");
    desktop.close();
    QFile mimeapps(root + QStringLiteral("/config/mimeapps.list"));
    mimeapps.open(QIODevice::WriteOnly);
    mimeapps.write("[Default Applications]\nx-scheme-handler/lumotest=lumo-recorder.desktop\n");
    mimeapps.close();
    // The home and the system-wide variables all point into the private folder, so handlers
    // installed on the machine play no part and a scheme counts as handled only if it is
    // registered here.
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_DATA_DIRS", (root + QStringLiteral("/data")).toUtf8());
}

// The object of an answer that carries JSON text; empty for anything else.
QVariantMap jsonObject(const QVariantMap &outcome) {
    // An error, a timeout or text that is not a JSON object all end as an empty map, so callers
    // can compare the result directly and fail on the comparison instead of checking each stage.
    if (outcome.value("type") != QStringLiteral("string"))
        return {};
    return JsonText::read(outcome.value("message").toString()).value_or(QVariant()).toMap();
}

// Only direct children of the page's view count, so overlays of other pages stay out. Hidden
// overlays are included: after progressStop the list still has one entry, and callers must ask
// isShown() for visibility.
QList<ProgressOverlay *> overlaysOver(LumoViewController *page) {
    return page->view()->findChildren<ProgressOverlay *>(Qt::FindDirectChildrenOnly);
}

} // namespace

// One harness, and so one core with its first page, serves all the test functions, which Qt Test
// runs in the order of their declaration. Each test therefore inherits what the earlier ones left:
// hintsRunTheirOwnCourse() expects a page without overlays and comes first, while the progress
// tests leave a hidden overlay behind. Tests that push a page pop it again, and changed device
// profiles, application folders and tokens are put back, because later tests rely on the defaults.
class ExtendAppE2eTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageHarness> harness_;

    // Index 0 is the bottom of the page stack, so this stays the same page while a test has
    // another one pushed on top.
    LumoViewController *first() const { return harness_->page(0); }
    // Sends a call that never answers.
    void send(LumoViewController *page, const QString &action, const QString &argsJson) {
        // The arguments are pasted into the script as a JavaScript literal, so they must be valid
        // JSON. No callbacks are passed and nothing is waited for; callers have to poll for the
        // effect. Both placeholders are filled in one pass, so a "%1" inside the arguments would
        // survive.
        harness_->run(page, QStringLiteral("lumo.exec('ExtendApp', '%1', %2)").arg(action, argsJson));
    }
    QVariantMap call(LumoViewController *page, const QString &action, const QString &argsJson = "[]") {
        return harness_->call(page, QStringLiteral("ExtendApp"), action, argsJson, 10000);
    }

private slots:
    void initTestCase() { harness_ = std::make_unique<PageHarness>(); }
    void cleanupTestCase() { harness_.reset(); }

    void hintsRunTheirOwnCourse();
    void progressReusedAndBlocking_data();
    void progressReusedAndBlocking();
    void progressBelongsToItsPage();
    void getSizeByDevice_data();
    void getSizeByDevice();
    void getInfoWithAndWithoutDisplayName();
    void directories();
    void variablesAcrossPages_data();
    void variablesAcrossPages();
    void accessTokenReachesTheHttpPlugin();
    void badArguments_data();
    void badArguments();
    void isExistApp_data();
    void isExistApp();
    void runAppHandsTheLocationOver();
    void openFileAndExit();
};

void ExtendAppE2eTest::hintsRunTheirOwnCourse() {
    LumoViewController *page = first();
    QElapsedTimer clock;
    clock.start();
    send(page, "hint", R"(["first"])");
    QTRY_COMPARE(overlaysOver(page).size(), 1);
    // The guarded pointer turns null when the overlay is destroyed, which is how the test notices
    // the end of a hint; a plain pointer would dangle.
    QPointer<ProgressOverlay> one = overlaysOver(page).constFirst();
    // Taken once the overlay has been seen, and used as the start of its minimum life: with 50 ms
    // here, the hint may not be gone before 2050 ms on this clock.
    const qint64 firstShown = clock.elapsed();
    // The gap sets the two lifetimes apart, so that the second hint must still be alive when the
    // first one disappears.
    QTest::qWait(500);
    send(page, "hint", R"(["second"])");
    QTRY_COMPARE(overlaysOver(page).size(), 2);
    QPointer<ProgressOverlay> two;
    // The second overlay is found by excluding the first, so the test does not depend on the order
    // in which the view lists its children.
    for (ProgressOverlay *overlay : overlaysOver(page))
        if (overlay != one)
            two = overlay;
    const qint64 secondShown = clock.elapsed();
    QCOMPARE(one->item()->property("label").toString(), QStringLiteral("first"));
    QCOMPARE(two->item()->property("label").toString(), QStringLiteral("second"));
    // Both hints sit at the same height: a later one is laid over the earlier one, not stacked
    // above or below it.
    QCOMPARE(one->layout().box.center().y(), two->layout().box.center().y());
    QVERIFY(one->layout().box.center().y() > page->view()->height() / 2 + 140);
    QVERIFY(!one->isBlocking());

    QTRY_VERIFY_WITH_TIMEOUT(one.isNull(), 10000);
    QVERIFY(clock.elapsed() >= firstShown + 2000);
    // The end of the first hint must not take the second with it, nor may the second have replaced
    // the first; each runs on its own time.
    QVERIFY(two);
    QTRY_VERIFY_WITH_TIMEOUT(two.isNull(), 10000);
    QVERIFY(clock.elapsed() >= secondShown + 2000);
}

void ExtendAppE2eTest::progressReusedAndBlocking_data() {
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("blocking");
    QTest::newRow("blocking by default") << R"(["Loading","please wait"])" << true;
    QTest::newRow("blocking true") << R"(["Loading","please wait",true])" << true;
    QTest::newRow("non-blocking") << R"(["Loading","please wait",false])" << false;
}

void ExtendAppE2eTest::progressReusedAndBlocking() {
    QFETCH(QString, args);
    QFETCH(bool, blocking);
    LumoViewController *page = first();
    // The first call uses other texts, so the checks below show that a second start changes the
    // existing overlay instead of adding another.
    send(page, "progressStart", R"(["first","call"])");
    send(page, "progressStart", args);
    // An overlay may already be there with the first call's texts, so the wait is for the new
    // label, not just for an overlay.
    QTRY_VERIFY(!overlaysOver(page).isEmpty() &&
                overlaysOver(page).constFirst()->item()->property("label") == QStringLiteral("Loading"));
    QCOMPARE(overlaysOver(page).size(), 1);
    ProgressOverlay *progress = overlaysOver(page).constFirst();
    QVERIFY(progress->isShown());
    QCOMPARE(progress->isBlocking(), blocking);
    QCOMPARE(progress->item()->property("details").toString(), QStringLiteral("please wait"));
    QVERIFY(!progress->layout().spinner.isNull());
    QCOMPARE(progress->layout().box.width(), progress->layout().box.height());
    send(page, "progressStop", "[]");
    // Stopping hides the overlay without destroying it, so the plain pointer remains usable and
    // the count below stays at one.
    QTRY_VERIFY(!progress->isShown());
    QCOMPARE(overlaysOver(page).size(), 1);
}

void ExtendAppE2eTest::progressBelongsToItsPage() {
    LumoViewController *below = first();
    send(below, "progressStart", R"(["A","",false])");
    QTRY_VERIFY(!overlaysOver(below).isEmpty() && overlaysOver(below).constFirst()->isShown());
    harness_->push(QStringLiteral("second.html"));
    LumoViewController *top = harness_->currentPage();
    // This stop comes before the top page has any progress of its own. It must neither reach the
    // overlay of the page below nor disturb the start that follows.
    send(top, "progressStop", "[]");
    send(top, "progressStart", R"(["B","",false])");
    send(top, "progressStop", "[]");
    // The sends do not wait, so a hidden overlay on the top page is the sign that its calls have
    // been handled. Only then does it mean anything that the one below is still shown.
    QTRY_VERIFY(!overlaysOver(top).isEmpty() && !overlaysOver(top).constFirst()->isShown());
    QVERIFY(overlaysOver(below).constFirst()->isShown());
    harness_->core()->pop(std::nullopt);
    QTRY_COMPARE(harness_->core()->pageStack().size(), 1);
    // Page A's progress is still visible at this point; it is hidden so that later tests do not
    // run under it.
    send(below, "progressStop", "[]");
}

void ExtendAppE2eTest::getSizeByDevice_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("size");
    QTest::newRow("phone") << "phone"
                           << R"({"height":1334,"width":750})";
    QTest::newRow("tablet") << "tablet"
                            << R"({"height":2048,"width":1536})";
}

void ExtendAppE2eTest::getSizeByDevice() {
    QFETCH(QString, device);
    QFETCH(QString, size);
    // The profile applies to the whole process. It is restored right after the call and ahead of
    // the comparisons, because a failing QCOMPARE leaves the function at once and would carry the
    // profile into later tests.
    const DeviceProfile before = DeviceProfile::current();
    DeviceProfile::setCurrent(*DeviceProfile::named(device));
    const QVariantMap outcome = call(first(), "getSize");
    DeviceProfile::setCurrent(before);
    QCOMPARE(outcome.value("kind").toString(), QStringLiteral("success"));
    // Both texts are parsed into maps first, so key order and spacing in the answer do not matter.
    QCOMPARE(jsonObject(outcome), JsonText::read(size)->toMap());
}

void ExtendAppE2eTest::getInfoWithAndWithoutDisplayName() {
    const QVariantMap withName = jsonObject(call(first(), "getInfo"));
    // The version code is expected as the text "7", not as a number.
    QCOMPARE(withName, (QVariantMap{{"id", "dev.lumo.tests"},
                                    {"versionCode", "7"},
                                    {"versionName", "1.2"},
                                    {"appName", "Lumo Tests"}}));
    // A second application folder whose Info.plist has no display name. The expected map then
    // lacks "appName" altogether; an empty entry would fail the comparison.
    QTemporaryDir app;
    QFile info(app.filePath("Info.plist"));
    QVERIFY(info.open(QIODevice::WriteOnly));
    info.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>dev.lumo.nameless</string>
<key>CFBundleVersion</key><string>3</string>
<key>CFBundleShortVersionString</key><string>0.3</string>
</dict></plist>)");
    info.close();
    ApplicationFolders::setAppDir(app.path());
    const QVariantMap nameless = jsonObject(call(first(), "getInfo"));
    // Put back before the comparison, so that a failure here does not leave later tests with the
    // temporary folder, which is deleted when this function returns.
    ApplicationFolders::setAppDir(TestApplication::fixtureAppDir());
    QCOMPARE(nameless,
             (QVariantMap{{"id", "dev.lumo.nameless"}, {"versionCode", "3"}, {"versionName", "0.3"}}));
}

void ExtendAppE2eTest::directories() {
    const QString home = ApplicationFolders::homeDir();
    const QVariantMap outcome = call(first(), "getAppDirectoryEntry");
    // Only "tmp" ends in a slash: a home of "/h" gives "/h/Documents" but "/h/tmp/".
    QCOMPARE(jsonObject(outcome), (QVariantMap{{"home", home},
                                               {"documents", home + "/Documents"},
                                               {"caches", home + "/Library/Caches"},
                                               {"tmp", home + "/tmp/"}}));
}

void ExtendAppE2eTest::variablesAcrossPages_data() {
    // The value is pasted unquoted into the argument list, so the text row brings its own quotes:
    // "v1" becomes ["shared","v1"].
    QTest::addColumn<QString>("value"); // JSON
    QTest::newRow("text") << R"("v1")";
    QTest::newRow("number") << "2.5";
    QTest::newRow("boolean") << "false";
    QTest::newRow("object") << R"({"a":[1,"b",null]})";
    QTest::newRow("array") << R"([1,2])";
    QTest::newRow("null") << "null";
}

void ExtendAppE2eTest::variablesAcrossPages() {
    QFETCH(QString, value);
    // The variable is set from a pushed page and read there, then read again from the first page
    // after the pop, so it must outlive the page that set it. All rows use the same key, and each
    // must overwrite the value of the row before.
    harness_->push(QStringLiteral("second.html"));
    send(harness_->currentPage(), "setVariable", QStringLiteral(R"(["shared",%1])").arg(value));
    const QVariantMap read = call(harness_->currentPage(), "getVariable", R"(["shared"])");
    harness_->core()->pop(std::nullopt);
    QTRY_COMPARE(harness_->core()->pageStack().size(), 1);
    const QVariantMap below = call(first(), "getVariable", R"(["shared"])");
    for (const QVariantMap &outcome : {read, below}) {
        QCOMPARE(outcome.value("kind").toString(), QStringLiteral("success"));
        // Both sides go through the same JSON writer, so nested values and null are compared by
        // what they look like as JSON.
        QCOMPARE(JsonText::write(outcome.value("message")), JsonText::write(*JsonText::read(value)));
    }
    // A name that was never set is no error: the call succeeds with null, the same answer as for a
    // variable set to null.
    const QVariantMap never = call(first(), "getVariable", R"(["never set"])");
    QCOMPARE(never.value("kind").toString(), QStringLiteral("success"));
    QVERIFY(never.value("message").isNull());
}

void ExtendAppE2eTest::accessTokenReachesTheHttpPlugin() {
    RawHttpServer server;
    QVERIFY(server.listen());
    send(first(), "setVariable", R"(["SSO_ACCESSTOKEN","from-page"])");
    // Reading the token back waits until it has been stored, since the send above returns without
    // an answer; only then may the request go out.
    QCOMPARE(call(first(), "getVariable", R"(["SSO_ACCESSTOKEN"])").value("message").toString(),
             QStringLiteral("from-page"));
    const QString args = JsonText::write(QVariantList{server.url("/t"), QVariantMap(), "get", QVariant(), "",
                                                      QVariantMap(), 5000})
                             .value();
    // It is enough that the call finishes, whatever its result; what counts is the header the
    // server received.
    QVERIFY(harness_->call(first(), "HttpRequest", "ajax", args, 10000).value("done").toBool());
    QCOMPARE(server.lastRequest().header("Authorization"), QByteArray("Bearer from-page"));
    // The variables belong to the core that all tests share, so the token would otherwise remain
    // set for the tests after this one.
    harness_->core()->globalVariable().remove(LumoCoreViewController::accessTokenKey);
}

// The messages name the action, the parameter, its position counted from 0 and the expected kind.
// With ["lonely"], setVariable has its key at 0 and so complains about argument 1.
void ExtendAppE2eTest::badArguments_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("hint without a text") << "hint"
                                         << "[]"
                                         << "hint: hint (argument 0) must be a text";
    QTest::newRow("hint with a number") << "hint"
                                        << "[5]"
                                        << "hint: hint (argument 0) must be a text";
    QTest::newRow("progressStart without a label") << "progressStart"
                                                   << "[]"
                                                   << "progressStart: label (argument 0) must be a text";
    // Leaving out the third argument means blocking, but giving one of the wrong type is an error
    // and does not fall back to that default.
    QTest::newRow("progressStart with a text for blocking")
        << "progressStart"
        << R"(["a","b","no"])"
        << "progressStart: blocking (argument 2) must be a boolean";
    QTest::newRow("setVariable without a value") << "setVariable"
                                                 << R"(["lonely"])"
                                                 << "setVariable: value (argument 1) must be a value";
    QTest::newRow("setVariable with a number key") << "setVariable"
                                                   << "[1,2]"
                                                   << "setVariable: key (argument 0) must be a text";
    QTest::newRow("getVariable with an object") << "getVariable"
                                                << "[{}]"
                                                << "getVariable: key (argument 0) must be a text";
    QTest::newRow("isExistApp without a location") << "isExistApp"
                                                   << "[]"
                                                   << "isExistApp: location (argument 0) must be a text";
    QTest::newRow("openFile with a number") << "openFile"
                                            << "[3]"
                                            << "openFile: path (argument 0) must be a text";
}

void ExtendAppE2eTest::badArguments() {
    QFETCH(QString, action);
    QFETCH(QString, args);
    QFETCH(QString, message);
    const QVariantMap outcome = call(first(), action, args);
    QCOMPARE(outcome.value("kind").toString(), QStringLiteral("error"));
    QCOMPARE(outcome.value("message").toString(), message);
    // Checked after every row, though aimed at two of them: a rejected setVariable must not store
    // its key, and a rejected openFile must not present a preview.
    QVERIFY(!harness_->core()->globalVariable().contains("lonely"));
    QVERIFY(!harness_->core()->presentedViewController());
}

void ExtendAppE2eTest::isExistApp_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("exists");
    QTest::newRow("registered scheme") << "lumotest://open?x=1" << true;
    // Schemes are matched without regard to case, and the location needs no "//" after the colon.
    QTest::newRow("registered scheme, other case") << "LumoTest:path" << true;
    QTest::newRow("scheme without handler") << "nohandler-scheme://a" << false;
    // Text that is no location, even an empty one, is answered with success and false, not with an
    // error.
    QTest::newRow("no valid location") << "not a location" << false;
    QTest::newRow("empty text") << "" << false;
}

void ExtendAppE2eTest::isExistApp() {
    QFETCH(QString, location);
    QFETCH(bool, exists);
    const QVariantMap outcome = call(first(), "isExistApp", JsonText::write(QVariantList{location}).value());
    QCOMPARE(outcome.value("kind").toString(), QStringLiteral("success"));
    QCOMPARE(outcome.value("message"), QVariant(exists));
}

void ExtendAppE2eTest::runAppHandsTheLocationOver() {
    // The escapes for a space and a Chinese character must reach the handler exactly as written,
    // neither decoded nor escaped a second time.
    const QString location = QStringLiteral("lumotest://run/1?name=a%20b&x=%E4%B8%AD");
    harness_->run(first(),
                  QStringLiteral("window.ran = window.call('ExtendApp', 'runApp', ['%1'])").arg(location));
    // The handler is a separate process, so its file turns up some time after the call.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recordedLocationFile()), 15000);
    QFile recorded(recordedLocationFile());
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(recorded.readAll()), location);

    send(first(), "runApp", R"(["nohandler-scheme://x"])");
    // A location that nothing can open is reported in the log only, so the log is what the test
    // waits for.
    QTRY_VERIFY(harness_->logContains(QStringLiteral("nothing can open nohandler-scheme://x")));
    // Even the runApp call that succeeded gets no answer. By now the handler has run and a later
    // call has been dealt with, so an answer would have had time to arrive.
    QCOMPARE(harness_->run(first(), "window.outcomes[window.ran].done").toBool(), false);
}

void ExtendAppE2eTest::openFileAndExit() {
    LumoCoreViewController *core = harness_->core();
    const QVariantMap empty = call(first(), "openFile", R"([""])");
    QCOMPARE(empty.value("kind").toString(), QStringLiteral("error"));
    QCOMPARE(empty.value("message").toString(), QStringLiteral("cannot open file."));
    QVERIFY(!core->presentedViewController());

    const QString missing = ApplicationFolders::documentsDir() + QStringLiteral("/missing.pdf");
    // A path to a file that does not exist still succeeds and opens a preview, which is of the
    // unsupported kind but shows the file's name. Only the empty path above is refused.
    const QVariantMap opened = call(first(), "openFile", JsonText::write(QVariantList{missing}).value());
    QCOMPARE(opened.value("kind").toString(), QStringLiteral("success"));
    QCOMPARE(opened.value("message").toString(), QStringLiteral("ok"));
    auto *preview = qobject_cast<QLViewController *>(core->presentedViewController());
    QVERIFY(preview);
    QCOMPARE(preview->preview().kind(), DocumentPreview::Kind::Unsupported);
    QCOMPARE(preview->preview().fileName(), QStringLiteral("missing.pdf"));

    // A second opening replaces the first preview.
    call(first(), "openFile", JsonText::write(QVariantList{missing}).value());
    // The old preview may already be destroyed here, so its pointer is only compared and must not
    // be dereferenced.
    QVERIFY(core->presentedViewController() && core->presentedViewController() != preview);

    send(first(), "exit", "[]");
    QTRY_VERIFY_WITH_TIMEOUT(!core->presentedViewController(), 10000);
    // Exit closes the preview but leaves the first page on the stack.
    QCOMPARE(core->pageStack().size(), 1);
}

int main(int argc, char **argv) {
    // This has to come first: the environment must be in place before the application object
    // exists, as starting Qt may already bring in GIO.
    registerRecordingHandler();
    TestApplication::prepare();
    QGuiApplication app(argc, argv);
    TestApplication::setUp();
    // Declared after the application object, so it is destroyed before it.
    ExtendAppE2eTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_extendapp_e2e.moc"
