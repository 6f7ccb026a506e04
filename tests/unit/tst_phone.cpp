// Text messages, calls and the orientation wish, on a page with a fake web view.
#include "../support/FakePageScreen.h"
#include "../support/QuickItems.h"
#include "../support/TestApplication.h"
#include "core/Log.h"
#include "platform/views/AlertView.h"
#include "plugins/device/MessageComposeViewController.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

// A page controller variant that offers the optional orientation operation.
class RotatingCoreViewController : public LumoCoreViewController {
    Q_OBJECT
public:
    // Declared by hand because FakePageScreen::open<RotatingCoreViewController>() is handed only
    // the type, never an instance or an argument.
    RotatingCoreViewController() = default;
    // Q_INVOKABLE enters the method in the meta-object, so code that knows only
    // LumoCoreViewController can find it by name at run time.
    Q_INVOKABLE void setRotation(int orientation) { orientations << orientation; }
    // Numbers in order of arrival; an empty list means that no call got through.
    QList<int> orientations;
};

} // namespace

class PhoneTest : public QObject {
    Q_OBJECT

    QStringList log_;

    // The sink's lambda captures this object, so the number is kept to remove the sink before the
    // object goes.
    int logSink_ = 0;
    // Holds the dialer script, its desktop entry, the configuration and the file of dialed
    // locations; the folder is deleted along with the test object.
    QTemporaryDir xdg_;

    // Matches a part of the line, so whatever else the log puts on the line does not matter.
    bool logged(const QString &text) const {
        return std::any_of(log_.begin(), log_.end(),
                           [&](const QString &line) { return line.contains(text); });
    }
    static QQuickItem *item(const FakePageScreen &page, const QString &name) {
        return QuickItems::findVisible(page.screen()->window()->contentItem(), name);
    }
    // The target is used unchecked, so callers verify it first, and it has to be at rest because
    // its centre is worked out once.
    static void tap(const FakePageScreen &page, QQuickItem *target) {
        const QPoint center =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(page.screen()->window(), Qt::LeftButton, {}, center);
    }
    // Null both when nothing is presented and when the presented controller is of another class,
    // so one check covers both.
    static MessageComposeViewController *composer(const FakePageScreen &page) {
        return qobject_cast<MessageComposeViewController *>(page.page()->presentedViewController());
    }
    QString dialedFile() const { return xdg_.filePath(QStringLiteral("dialed")); }

    // A handler of the tel scheme in a private XDG folder that writes down what it was given.
    void registerDialer() {
        QDir(xdg_.path()).mkpath(QStringLiteral("data/applications"));
        QDir(xdg_.path()).mkpath(QStringLiteral("config"));
        const QString script = xdg_.filePath(QStringLiteral("dialer.sh"));
        // The script appends, one line per start, so the file also shows how often the dialer was
        // started. arg() fills in %1 only and leaves printf's %s alone.
        writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(dialedFile()));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // %u is the desktop entry's own code for the opened location; arg() leaves it in place
        // while %1 becomes the script's path.
        writeFile(xdg_.filePath(QStringLiteral("data/applications/lumo-test-dialer.desktop")),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Test dialer\nExec=%1 %u\n"
                                 "MimeType=x-scheme-handler/tel;\n")
                      .arg(script));
        writeFile(xdg_.filePath(QStringLiteral("config/mimeapps.list")),
                  QStringLiteral("[Default Applications]\nx-scheme-handler/tel=lumo-test-dialer.desktop\n"));
        // The search lists are replaced as well as the home folders, so that handlers installed on
        // the machine do not take the tel scheme instead of the script.
        qputenv("XDG_DATA_HOME", xdg_.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_DATA_DIRS", xdg_.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", xdg_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", xdg_.filePath(QStringLiteral("config")).toUtf8());
    }
    // A failed QVERIFY leaves only this helper and the caller carries on, though the test is
    // marked as failed. The file is flushed and closed when the function returns, before its
    // permissions are changed or it is read.
    static void writeFile(const QString &path, const QString &text) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

private slots:
    void initTestCase() {
        // Before anything asks GIO, which reads the XDG folders once.
        registerDialer();
        logSink_ = Log::addSink([this](const Log::Entry &, const QString &line) { log_ << line; });
    }
    void cleanupTestCase() { Log::removeSink(logSink_); }
    void init() {
        // Without this, logged() could find a line from an earlier row, and the checks that a line
        // is absent would fail.
        log_.clear();
        DeviceProfile::setCurrent(DeviceProfile::phone());
    }

    void composerShowsRecipientsAndText_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("body");
        QTest::newRow("two numbers and a text")
            << R"(["10086,10010","Hello"])" << QStringList{"10086", "10010"} << "Hello";
        // The recipients are split at commas without trimming or dropping: " 10086 ,,10010" gives
        // three entries, the middle one empty.
        QTest::newRow("blanks stay, empty parts too")
            << R"([" 10086 ,,10010","Hi"])" << QStringList{" 10086 ", "", "10010"} << "Hi";
        QTest::newRow("no recipients") << R"([null,"Hello"])" << QStringList() << "Hello";
        QTest::newRow("nothing") << R"([])" << QStringList() << "";
    }
    void composerShowsRecipientsAndText() {
        QFETCH(QString, args);
        QFETCH(QStringList, recipients);
        QFETCH(QString, body);
        auto page = FakePageScreen::open();
        page->call("Phone", "sms", args);
        QVERIFY(composer(*page));
        QCOMPARE(composer(*page)->recipients(), recipients);
        QCOMPARE(composer(*page)->body(), body);
        QCOMPARE(item(*page, "composerBody")->property("text").toString(), body);
        QTRY_COMPARE(page->page()->presentedViewController()->view()->y(), 0.0);
    }

    void composerOutcomes_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("sent");
        QTest::newRow("send") << "composerSend" << true;
        QTest::newRow("cancel") << "composerCancel" << false;
    }
    void composerOutcomes() {
        QFETCH(QString, button);
        QFETCH(bool, sent);
        auto page = FakePageScreen::open();
        page->call("Phone", "sms", R"(["10086,10010","Hello"])");
        QVERIFY(composer(*page));
        // Wait for the sheet to slide up before tapping it.
        QTRY_COMPARE(page->page()->presentedViewController()->view()->y(), 0.0);
        QQuickItem *target = item(*page, button);
        QVERIFY(target);
        tap(*page, target);
        // Both buttons close the composer; only the log line tells sending from cancelling.
        QTRY_VERIFY(!page->page()->presentedViewController());
        QCOMPARE(logged("Simulated text message to 10086,10010: Hello"), sent);
        QVERIFY(page->results().isEmpty());
    }

    void tabletShowsTheAlert() {
        // init() puts the phone profile back before the next test.
        DeviceProfile::setCurrent(DeviceProfile::tablet());
        auto page = FakePageScreen::open();
        page->call("Phone", "sms", R"(["10086","Hello"])");
        QVERIFY(!composer(*page));
        QQuickItem *alert = item(*page, "alertView");
        QVERIFY(alert);
        auto *model = qobject_cast<AlertView *>(alert->property("alert").value<QObject *>());
        QVERIFY(model);
        QCOMPARE(model->title(), QStringLiteral("Notice"));
        QCOMPARE(model->message(), QStringLiteral("SMS Text not available."));
        QCOMPARE(model->buttons(), QStringList{"OK"});
        QCOMPARE(item(*page, "alertTitle")->property("text").toString(), QStringLiteral("Notice"));
        QQuickItem *ok = item(*page, "alertButton0");
        QVERIFY(ok);
        tap(*page, ok);
        QTRY_VERIFY(!item(*page, "alertView"));
        QVERIFY(page->results().isEmpty());
    }

    void dialOpensTelLocationsAsBuilt() {
        auto page = FakePageScreen::open();
        // Neither null nor a missing number may start the dialer; the comparison of the whole file
        // at the end shows it.
        page->call("Phone", "dial", R"([null])");
        page->call("Phone", "dial", R"([])");
        page->call("Phone", "dial", R"(["100 86"])");
        QVERIFY(logged("Could not open tel://100 86"));
        // A JSON number is refused even though its digits would make a valid location.
        page->call("Phone", "dial", R"([10086])");
        QVERIFY(logged("dial: the number must be a text"));
        page->call("Phone", "dial", R"(["10086"])");
        QFile dialed(dialedFile());
        // The handler runs as a process of its own, so its file appears some time after the call
        // has returned.
        QTRY_VERIFY_WITH_TIMEOUT(dialed.size() > 0, 10000);
        QVERIFY(dialed.open(QIODevice::ReadOnly));
        // Compares the whole file: a line appended for any of the earlier calls would make it
        // differ.
        QCOMPARE(dialed.readAll(), QByteArray("tel://10086\n"));
        QVERIFY(page->results().isEmpty());
    }

    void rotationNumbersReachAControllerThatTakesThem_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QList<int>>("received");
        QTest::newRow("portrait") << R"(["portrait"])" << QList<int>{1};
        QTest::newRow("landscape") << R"(["landscape"])" << QList<int>{3};
        // The comparison is case-sensitive and everything but "portrait" counts as landscape, so
        // "Portrait" gives 3.
        QTest::newRow("any other text") << R"(["Portrait"])" << QList<int>{3};
        QTest::newRow("not a text") << R"([1])" << QList<int>();
        QTest::newRow("nothing") << R"([])" << QList<int>();
    }
    void rotationNumbersReachAControllerThatTakesThem() {
        QFETCH(QString, args);
        QFETCH(QList<int>, received);
        auto page = FakePageScreen::open<RotatingCoreViewController>();
        page->call("Rotation", "setRotation", args);
        // The cast holds because the page was opened with this very controller class.
        QCOMPARE(static_cast<RotatingCoreViewController *>(page->core())->orientations, received);
        // The complaint is expected exactly in the rows where no number arrives.
        QCOMPARE(logged("setRotation: the orientation must be a text"), received.isEmpty());
        QVERIFY(page->results().isEmpty());
    }

    void rotationChangesNothingWithTheSystemsController() {
        auto page = FakePageScreen::open();
        // From here on any Qt warning fails the test, such as the one QMetaObject::invokeMethod
        // prints for a method that does not exist. It is set after the page has opened, so only
        // the command is judged.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        page->call("Rotation", "setRotation", R"(["landscape"])");
        QVERIFY(page->results().isEmpty());
    }
};

LUMO_TEST_MAIN_FOR_APP(PhoneTest, "device")

#include "tst_phone.moc"
