// The development loop: the command trace, the www/ watcher and the application template.
#include "../support/FakeWebView.h"
#include "../support/TestApplication.h"
#include "app/ApplicationTemplate.h"
#include "app/WwwWatcher.h"
#include "core/CommandTrace.h"
#include "core/ContainerConfiguration.h"
#include "core/ContainerViewController.h"
#include "core/LumoViewController.h"
#include "core/PluginRegistry.h"
#include "platform/storage/PropertyList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// True only if every byte was taken. Opening for writing empties an existing file, and the QFile
// closes on return, so the content has left its buffer by then.
bool writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Empty for a missing or unreadable file as well, so a test can poll a file before it exists.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test works in temporary folders of its own and judges the tools by what they leave on disk
// or signal. Only the trace test needs a page, and it feeds commands through the fake web view.
class DevLoopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });
    }

    // Sends one batch with every kind of outcome: answered at once, failed, answered late, never
    // answered, sent without a callback, and addressed to an unknown service.
    void traceHoldsOneEventPerCommandWithItsStatus() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trace.json"));
        QVERIFY(CommandTrace::start(path));
        auto page = LumoViewController::create();
        page->view();
        auto *view = static_cast<FakeWebView *>(page->webView());
        // Each entry is callback id, service, action and arguments. The 30 given to "later" is its
        // delay in milliseconds.
        view->injectBatch(QStringLiteral(R"([["T1","Test","echo",["hello"]],["T2","Test","fail",["no"]],)"
                                         R"(["T3","Test","later",["late",30]],["T4","Test","silent",[]],)"
                                         R"([null,"Test","echo",[1]],["T5","Nowhere","echo",[]]])"));
        QTRY_COMPARE(view->deliveries.size(), 1); // the late answer
        // Written as they happen: the file holds the answered events before the trace ends.
        QTRY_VERIFY(readFile(path).contains("\"T3\""));
        // The file is parsed as a whole only after stop(); until then the test just searches its
        // text, since the array may still be open.
        CommandTrace::stop();

        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(readFile(path), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.isArray());
        QHash<QString, QJsonObject> byCallback;
        int commands = 0;
        for (const QJsonValue &value : document.array()) {
            const QJsonObject event = value.toObject();
            // Checked for events of every category; those that aren't commands are skipped only
            // afterwards.
            QVERIFY(event.contains("ph") && event.contains("pid") && event.contains("tid"));
            if (event.value("cat") != QLatin1String("command"))
                continue;
            ++commands;
            QVERIFY(event.value("ts").isDouble());
            const QJsonObject args = event.value("args").toObject();
            // A null callback id is no string, so toString() falls back to "none" and that event
            // gets a key of its own.
            byCallback.insert(args.value("callbackId").toString(QStringLiteral("none")), event);
        }
        // Counted apart from the hash, where two events with the same id would collapse into one
        // and hide a duplicate.
        QCOMPARE(commands, 6);
        // In the trace event format, "X" is a complete event with a duration and "i" is an
        // instant. A command without an answer has no end to measure and so becomes an instant.
        // Times are in microseconds, which makes 30 ms a "dur" of 30000.
        struct Expected {
            const char *id, *name, *phase, *status;
        };
        const Expected expected[] = {{"T1", "Test.echo", "X", "OK"},
                                     {"T2", "Test.fail", "X", "Error"},
                                     {"T3", "Test.later", "X", "OK"},
                                     {"T4", "Test.silent", "i", "unanswered"},
                                     {"none", "Test.echo", "i", "no callback"},
                                     {"T5", "Nowhere.echo", "i", "unanswered"}};
        for (const Expected &e : expected) {
            const QJsonObject event = byCallback.value(QLatin1String(e.id));
            QCOMPARE(event.value("name").toString(), QLatin1String(e.name));
            QCOMPARE(event.value("ph").toString(), QLatin1String(e.phase));
            QCOMPARE(event.value("args").toObject().value("status").toString(), QLatin1String(e.status));
        }
        // Sizes are those of the compact JSON text: hello is 5 bytes, its quotes make 7, and the
        // brackets around the arguments make 9.
        const QJsonObject echo = byCallback.value("T1").value("args").toObject();
        QCOMPARE(echo.value("argumentsBytes").toInt(), 9); // ["hello"]
        QCOMPARE(echo.value("answerBytes").toInt(), 7);    // "hello"
        QCOMPARE(echo.value("page").toString(), view->url().toString());
        // The late answer spans from its call to its answer, 30 ms later.
        QVERIFY(byCallback.value("T3").value("dur").toDouble() >= 30000);
    }

    // The parent folder doesn't exist, so the file can't be created. A refused start must also
    // leave tracing off.
    void traceRefusesAFileItCannotWrite() {
        QVERIFY(!CommandTrace::start(QStringLiteral("/nonexistent-folder/trace.json")));
        QVERIFY(!CommandTrace::active());
    }

    void watcherReportsAChangeOnceAfterTheDebounce() {
        QTemporaryDir www;
        QDir(www.path()).mkpath(QStringLiteral("js"));
        const QString script = www.filePath(QStringLiteral("js/app.js"));
        // Written before the watcher exists, so the later writes change a known file and this one
        // isn't reported.
        QVERIFY(writeFile(script, "1"));
        WwwWatcher watcher(www.path());
        QSignalSpy changed(&watcher, &WwwWatcher::changed);
        QElapsedTimer sinceLastWrite;
        // Two writes in a row, as an editor's save may make: one report, after both.
        QVERIFY(writeFile(script, "22"));
        QTest::qWait(50);
        QVERIFY(writeFile(script, "333"));
        // Started after the second write, since the delay must begin anew with each change. A
        // delay counted from the first write would end about 50 ms too early, more than the 10 ms
        // allowed below for an early timer.
        sinceLastWrite.start();
        QVERIFY(changed.wait(5000));
        QVERIFY2(sinceLastWrite.elapsed() >= WwwWatcher::debounceMs - 10,
                 qPrintable(QString::number(sinceLastWrite.elapsed())));
        // The path is relative to the watched folder. takeFirst() also empties the spy for the
        // next report.
        QCOMPARE(changed.takeFirst().value(0).toString(), QStringLiteral("js/app.js"));
        // wait() returns false when time runs out, so twice the delay passes without a second
        // report.
        QVERIFY(!changed.wait(WwwWatcher::debounceMs * 2));

        // A file added in a new folder, then that file written again.
        QDir(www.path()).mkpath(QStringLiteral("pages"));
        // No event loop runs between making the folder and writing the file, so the watcher can't
        // react to the folder first. It must still find the file.
        QVERIFY(writeFile(www.filePath(QStringLiteral("pages/new.html")), "<p>"));
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.takeFirst().value(0).toString(), QStringLiteral("pages/new.html"));
        QTest::qWait(20);
        // Shows that a file found later is itself watched, and not just noticed when its folder
        // changed.
        QVERIFY(writeFile(www.filePath(QStringLiteral("pages/new.html")), "<p>changed</p>"));
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.takeFirst().value(0).toString(), QStringLiteral("pages/new.html"));
    }

    void templateMakesAnApplicationFolder() {
        QTemporaryDir parent;
        const QString dir = parent.filePath(QStringLiteral("My App"));
        // create() returns an error text; an empty one means success.
        QCOMPARE(ApplicationTemplate::create(dir), QString());
        // A missing file has size 0, so this one check covers both presence and content.
        for (const char *file : {"container.xml", "Info.plist", "Debug.png", "www/index.html", "lumo.d.ts"})
            QVERIFY2(QFileInfo(QDir(dir).filePath(QLatin1String(file))).size() > 0, file);
        QVERIFY(readFile(QDir(dir).filePath("lumo.d.ts")).contains("exec("));
        QVERIFY(readFile(QDir(dir).filePath("www/index.html")).contains("lumo.exec('Page', 'getCurrentUri'"));
        const QVariantMap info = PropertyList::readFile(QDir(dir).filePath("Info.plist"))->toMap();
        QCOMPARE(info.value("CFBundleDisplayName").toString(), QStringLiteral("My App"));
        // Derived from the folder's name: "My App" in lower case, its space turned into a hyphen,
        // behind the prefix "dev.lumo.".
        QCOMPARE(info.value("CFBundleIdentifier").toString(), QStringLiteral("dev.lumo.my-app"));

        // Every registered plugin class is reachable under its service name.
        const ContainerConfiguration configuration =
            ContainerConfiguration::read(QDir(dir).filePath("container.xml"));
        const QStringList classes = PluginRegistry::instance().classNames();
        // Guards the loop below, which would pass without checking anything if no plugin were
        // registered.
        QVERIFY(classes.contains(QStringLiteral("CDVPage")));
        // Goes from class to service through the registry and back through the written
        // container.xml. A plugin that is registered but absent from the template fails here.
        for (const QString &className : classes)
            QCOMPARE(configuration.classForService(PluginRegistry::instance().find(className)->service),
                     className);
        QCOMPARE(configuration.startupClasses(), QStringList{QStringLiteral("NativeBroadCast")});
    }

    void templateRefusesAFolderThatIsNotEmpty_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("a file") << "notes.txt";
        // A folder that looks empty in a plain listing must be refused as well.
        QTest::newRow("a hidden file") << ".git";
    }
    void templateRefusesAFolderThatIsNotEmpty() {
        QFETCH(QString, entry);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(entry), "keep"));
        QVERIFY(ApplicationTemplate::create(dir.path()).contains(QStringLiteral("not empty")));
        // The Hidden flag is needed to see .git. The exact list proves that the refusal came
        // before any file was created, and the read below that the old file kept its content.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{entry});
        QCOMPARE(readFile(dir.filePath(entry)), QByteArray("keep"));
    }
};

LUMO_TEST_MAIN(DevLoopTest)
#include "tst_devloop.moc"
