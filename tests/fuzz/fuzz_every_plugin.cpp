// Drives every action of every registered plugin through a page's real dispatch, with argument arrays
// built from the input by a grammar of JSON kinds. An input starts with a line "Class action" naming
// the first call (any other line picks one by its hash); the bytes after it choose further calls and
// the arguments. Checked here, besides crashes and sanitizer reports: every call gets at most one
// answer unless the answer keeps its callback, every answer is JSON, and no file appears outside the
// temporary home.
//
// Nothing may leave the machine or start another program: every socket of the process goes through a
// proxy on 127.0.0.1 that refuses it, the XDG folders (URL-scheme handlers among them) are empty
// temporary ones, and the session and system buses point at nothing.
#include "../support/FakeWebView.h"
#include "core/ContainerViewController.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/PluginRegistry.h"
#include "platform/storage/ApplicationFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

// Turns each input into one batch of one to three plugin calls, injects it into a fake web view
// and records the answers until every call has a final one or the time is up. The controller and
// page are then torn down and the folders checked. The first input runs setUp, which fills the one
// Environment the rest reads: folders, closed port and action table. A broken rule ends in
// abort(), which libFuzzer reports as a crash together with the input.
struct Action {
    QString className;
    QString name;
};

// Built once and kept until the process ends. home, work and app are the three folders directly
// under root, and the check after each input relies on that number.
struct Environment {
    QTemporaryDir root;
    QString home;
    QString work; // the working folder: a relative path that gets through lands here
    QString app;
    QList<Action> actions;
    // Maps "Class action" to an index in actions, so the list must not change once this is filled.
    QHash<QString, qsizetype> actionByLine;
    // 0 until refuseTheNetwork has run; the application's sign-on address and the generated URLs
    // are built from it.
    quint16 deadPort = 0;
};

// Null until the first input, which is how the entry point knows that setUp has yet to run.
Environment *environment = nullptr;
// Keeps counting across inputs, so a callback id such as "F7" is used once per process.
quint64 nextCallback = 0;

constexpr int maxCallsPerInput = 3;
constexpr int maxArguments = 6;
// Arguments start at depth 1. Arrays and objects can open at depths 1 to 3, and at depth 4
// valueFor chooses among null, booleans, numbers and texts.
constexpr int maxDepth = 4;
// Bounds the wait for actions that never answer; an input whose calls all have their final answer
// stops earlier.
constexpr int answerWaitMs = 25;

void makeFolders(const QString &root, const QStringList &names) {
    for (const QString &name : names)
        QDir(root).mkpath(name);
}

// Has to run before QGuiApplication is created, because Qt reads the platform name while
// constructing it.
void setEnvironmentVariables(const Environment &env) {
    const QString xdg = env.home + QStringLiteral("/xdg");
    makeFolders(xdg, {QStringLiteral("data"), QStringLiteral("config"), QStringLiteral("cache"),
                      QStringLiteral("state"), QStringLiteral("runtime"), QStringLiteral("data-dirs"),
                      QStringLiteral("config-dirs")});
    // The XDG rules require a runtime folder that only its owner can access.
    QFile::setPermissions(xdg + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto set = [](const char *name, const QString &value) { qputenv(name, value.toUtf8()); };
    set("HOME", env.home);
    set("TMPDIR", env.home + QStringLiteral("/tmp"));
    set("XDG_DATA_HOME", xdg + QStringLiteral("/data"));
    set("XDG_CONFIG_HOME", xdg + QStringLiteral("/config"));
    set("XDG_CACHE_HOME", xdg + QStringLiteral("/cache"));
    set("XDG_STATE_HOME", xdg + QStringLiteral("/state"));
    set("XDG_RUNTIME_DIR", xdg + QStringLiteral("/runtime"));
    set("XDG_DATA_DIRS", xdg + QStringLiteral("/data-dirs"));
    set("XDG_CONFIG_DIRS", xdg + QStringLiteral("/config-dirs"));
    // Nothing creates a socket of this name, so connecting to either bus fails.
    const QString noBus = QStringLiteral("unix:path=") + env.root.path() + QStringLiteral("/no-bus");
    set("DBUS_SESSION_BUS_ADDRESS", noBus);
    set("DBUS_SYSTEM_BUS_ADDRESS", noBus);
    // Keeps GIO on plain local file access instead of the gvfs daemon.
    qputenv("GIO_USE_VFS", "local");
    // Settings written through GSettings stay in memory and never reach the user's own database.
    qputenv("GSETTINGS_BACKEND", "memory");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Every Qt socket of the process goes through a proxy at a port of 127.0.0.1 that was free a moment
// ago and is closed now: each connection is refused at once, whatever host it was meant for.
void refuseTheNetwork(Environment &env) {
    QTcpServer reservation;
    // No port is given, so the system picks a free one. It must be read before close(), after
    // which serverPort() returns 0.
    reservation.listen(QHostAddress::LocalHost);
    env.deadPort = reservation.serverPort();
    reservation.close();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), env.deadPort));
}

// The order matters to saved inputs: later calls pick an action by index, so adding a class or
// action can change what their bytes select. A first call named by its line is not affected.
QList<Action> registeredActions() {
    QList<Action> actions;
    for (const QString &className : PluginRegistry::instance().classNames())
        for (const QString &action : PluginRegistry::instance().find(className)->actions)
            actions.append({className, action});
    return actions;
}

// Every plugin class is reachable under its own class name; the sign-on server is the refusing proxy port.
void writeApplication(const Environment &env) {
    // QFile::copy does not create folders, so www has to exist before index.html is copied.
    QDir(env.app).mkpath(QStringLiteral("www"));
    // setUp has already changed the working folder by now, so LUMO_FIXTURES_DIR has to be an
    // absolute path.
    QFile::copy(QStringLiteral(LUMO_FIXTURES_DIR "/app/Info.plist"), env.app + QStringLiteral("/Info.plist"));
    QFile::copy(QStringLiteral(LUMO_FIXTURES_DIR "/app/Debug.png"), env.app + QStringLiteral("/Debug.png"));
    QFile::copy(QStringLiteral(LUMO_FIXTURES_DIR "/app/www/index.html"),
                env.app + QStringLiteral("/www/index.html"));
    // Needs the port chosen by refuseTheNetwork; before that call the address would end in port 0.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container version=\"1\">\n"
                                 "  <start-page src=\"index.html\"/>\n"
                                 "  <setting name=\"SsoServerUrl\" value=\"http://127.0.0.1:%1\"/>\n")
                      .arg(env.deadPort);
    for (const QString &className : PluginRegistry::instance().classNames())
        xml += QStringLiteral("  <service name=\"%1\" class=\"%1\"/>\n").arg(className);
    xml += QStringLiteral("  <allow host=\"127.0.0.1\"/>\n</container>\n");
    QFile file(env.app + QStringLiteral("/container.xml"));
    // Stops at once, since without this file the calls would run against an application that lists
    // no services.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0)
        std::abort();
}

// The steps depend on each other: folders before the variables that name them, variables before
// the application object, the closed port before container.xml, and the web view factory before
// the first page.
void setUp() {
    environment = new Environment;
    Environment &env = *environment;
    env.home = env.root.path() + QStringLiteral("/home");
    env.work = env.root.path() + QStringLiteral("/work");
    env.app = env.root.path() + QStringLiteral("/app");
    // These names give root its three entries. Adding a fourth means changing the count in
    // checkNothingWrittenOutsideHome.
    makeFolders(env.root.path(), {QStringLiteral("home/tmp"), QStringLiteral("work"), QStringLiteral("app")});
    setEnvironmentVariables(env);
    // No position source answers here: the system bus (geoclue) is the dead address above. The device
    // plugins' own off switches (lumo-debug's "--location off", pictures for the camera) go here.
    QDir::setCurrent(env.work);

    // QGuiApplication keeps references to argc and argv, so they are static and outlive this
    // function.
    static int argc = 1;
    static char name[] = "fuzz_every_plugin";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    refuseTheNetwork(env);
    Log::setStandardError(false);
    ApplicationFolders::setHomeDir(env.home);
    ApplicationFolders::setAppDir(env.app);
    writeApplication(env);
    ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });

    env.actions = registeredActions();
    // The key must be spelled just like an input's first line: class, one space, action.
    for (qsizetype i = 0; i < env.actions.size(); ++i)
        env.actionByLine.insert(env.actions[i].className + u' ' + env.actions[i].name, i);
}

// ---- the argument grammar: JSON text, so that numbers keep the spelling the input gave them

const char *const numbers[] = {"0",
                               "-0",
                               "1",
                               "-1",
                               "0.5",
                               "2147483647",
                               "2147483648",
                               "-2147483649",
                               "9007199254740993",
                               "18446744073709551616",
                               "-9223372036854775809",
                               "1e308",
                               "1e999",
                               "-1e999",
                               "4.9e-324",
                               "1.7976931348623157e308",
                               "123456789.123"};
// Sent as JSON strings, not numbers, to reach code that converts text: words for special values, a
// hexadecimal form, surrounding spaces, an empty text, a lone sign, a decimal comma and trailing
// letters.
const char *const numberLikeTexts[] = {"NaN",  "-NaN", "Infinity", "-Infinity", "1e999", "0x10",
                                       " 12 ", "",     "-",        "1,5",       "12abc", "٣"};
// Member names for generated objects. Random bytes would seldom spell a name that a plugin looks
// up.
const char *const keys[] = {
    "source",    "savePath",     "isSaved",      "width",    "height",      "username", "password",
    "clientId",  "clientSecret", "ssoServerUrl", "url",      "params",      "type",     "timeout",
    "header",    "headers",      "data",         "dataType", "contentType", "method",   "key",
    "value",     "name",         "title",        "message",  "text",        "mode",     "date",
    "time",      "minDate",      "maxDate",      "list",     "callback",    "interval", "duration",
    "script",    "taskId",       "id",           "number",   "phone",       "body",     "orientation",
    "alertBody", "alertAction",  "soundName",    "userInfo", "fireDate",    "path",     "encoding",
    "animated"};

// Lets Qt do the quoting by wrapping the text in an array and cutting off the brackets: a"b
// becomes ["a\"b"] and then "a\"b".
QString jsonText(const QString &text) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
}

// Picks one of 15 kinds of text, 14 falling through to random bytes. A new case needs a higher
// upper bound, which also shifts what the bytes of saved inputs mean.
QString textFor(FuzzedDataProvider &input) {
    const Environment &env = *environment;
    const QUrl proxyUrl(QStringLiteral("http://127.0.0.1:%1").arg(env.deadPort));
    switch (input.ConsumeIntegralInRange(0, 14)) {
    case 0:
        // Just four names, so that several calls of one input are likely to meet on the same file.
        return env.home + QStringLiteral("/Documents/") + QString::number(input.ConsumeIntegralInRange(0, 3));
    case 1:
        return env.home + QStringLiteral("/tmp/") + QString::number(input.ConsumeIntegralInRange(0, 3)) +
               QStringLiteral(".txt");
    case 2:
        return QStringLiteral("notes.txt");
    case 3:
        // Resolved against the working folder this is root/outside.txt, a fourth entry under root,
        // which the check after the input reports.
        return QStringLiteral("../outside.txt");
    case 4:
        return proxyUrl.toString() + QStringLiteral("/path?q=1");
    case 5:
        return QStringLiteral("https://127.0.0.1:%1/").arg(env.deadPort);
    case 6:
        // A file that does exist, so actions that load a picture can get past opening it.
        return QUrl::fromLocalFile(env.app + QStringLiteral("/Debug.png")).toString();
    case 7:
        return QStringLiteral("中文测试，定位失败");
    case 8:
        // The literal knows its length, so the text keeps all three characters, the zero in the
        // middle included.
        return QStringLiteral("a\u0000b");
    case 9:
        // A megabyte now and then: its cost would otherwise slow every run down.
        return input.ConsumeIntegralInRange(0, 15) == 15 ? QString(1 << 20, u'x') : QString(4096, u'x');
    case 10:
        return QStringLiteral("2026-12-16 13:40:00");
    case 11:
        return QStringLiteral("tel://10086");
    case 12:
        return QStringLiteral("javascript:alert(1)//</script>\"'");
    case 13:
        return QString::fromLatin1(
            numberLikeTexts[input.ConsumeIntegralInRange<size_t>(0, std::size(numberLikeTexts) - 1)]);
    default:
        // fromUtf8 replaces invalid sequences, so even random bytes become a text that can be
        // written as JSON.
        return QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(64)));
    }
}

// Builds the text in loops, so the depth costs no stack here and strains the code that reads it.
// Depth 64 with arrays gives 64 opening brackets, a 0 and 64 closing ones.
QString deeplyNested(FuzzedDataProvider &input) {
    const int depth = input.ConsumeIntegralInRange(64, 2000);
    const bool objects = input.ConsumeBool();
    QString text;
    for (int i = 0; i < depth; ++i)
        text += objects ? QStringLiteral("{\"a\":") : QStringLiteral("[");
    text += QStringLiteral("0");
    for (int i = 0; i < depth; ++i)
        text += objects ? u'}' : u']';
    return text;
}

// Returns one JSON value as text. From maxDepth on the range ends at 4, which leaves out arrays,
// objects and deeplyNested and so ends the recursion.
QString valueFor(FuzzedDataProvider &input, int depth) {
    switch (input.ConsumeIntegralInRange(0, depth >= maxDepth ? 4 : 7)) {
    case 0:
        return QStringLiteral("null");
    case 1:
        return input.ConsumeBool() ? QStringLiteral("true") : QStringLiteral("false");
    case 2:
        // The listed spellings go out unchanged. Passing them through a double would lose some:
        // 9007199254740993 would become 9007199254740992.
        return input.ConsumeBool()
                   ? QString::fromLatin1(
                         numbers[input.ConsumeIntegralInRange<size_t>(0, std::size(numbers) - 1)])
                   : QString::number(input.ConsumeIntegral<int64_t>());
    // Two cases share this branch, so texts come up twice as often as any other kind.
    case 3:
    case 4:
        return jsonText(textFor(input));
    case 5: {
        QStringList items;
        const int count = input.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < count; ++i)
            items << valueFor(input, depth + 1);
        return u'[' + items.join(u',') + u']';
    }
    case 6: {
        QStringList members;
        const int count = input.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < count; ++i) {
            // One key in eight is random and the others come from the list. Nothing removes
            // duplicates, so an object may name the same member twice.
            const QString key =
                input.ConsumeIntegralInRange(0, 7) == 0
                    ? QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(16)))
                    : QString::fromLatin1(keys[input.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)]);
            members << jsonText(key) + u':' + valueFor(input, depth + 1);
        }
        return u'{' + members.join(u',') + u'}';
    }
    default:
        return deeplyNested(input);
    }
}

QString argumentsFor(FuzzedDataProvider &input) {
    QStringList arguments;
    const int count = input.ConsumeIntegralInRange(0, maxArguments);
    for (int i = 0; i < count; ++i)
        arguments << valueFor(input, 1);
    return u'[' + arguments.join(u',') + u']';
}

// ---- one input: a fresh page controller and page, the calls, their answers, then the page goes

struct Answers {
    // Counts final answers by callback id. Answers that keep their callback are not entered, so
    // size() is the number of calls that are finished.
    QHash<QString, int> finalCount;
    QHash<QString, QString> firstFinal;
};

// Takes one delivery, a JSON array of answers. Field 0 is the callback id, and a non-zero number
// in field 3 keeps the callback open. An answer without field 3 reads as 0 and counts as final.
void record(Answers &answers, const QString &results) {
    if (results.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(results.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qCritical("answers that are not JSON: %s", qPrintable(results.left(2000)));
        std::abort();
    }
    for (const QJsonValue &result : document.array()) {
        const QJsonArray fields = result.toArray();
        const QString callbackId = fields.at(0).toString();
        // Tested before field 3 is looked at, so after a final answer even one that keeps its
        // callback is an error. Fields of 1, 1, 0 for F0 are fine; anything more for F0 aborts.
        if (answers.finalCount.value(callbackId) > 0) {
            qCritical("a second answer for %s after %s: %s", qPrintable(callbackId),
                      qPrintable(answers.firstFinal.value(callbackId).left(500)),
                      qPrintable(QJsonDocument(fields).toJson(QJsonDocument::Compact).left(500)));
            std::abort();
        }
        if (fields.at(3).toInt() == 0) {
            ++answers.finalCount[callbackId];
            answers.firstFinal.insert(callbackId, QJsonDocument(fields).toJson(QJsonDocument::Compact));
        }
    }
}

// The reference points into the action list, which does not change after setUp. At least one
// action must be registered, as the remainder below divides by their number.
const Action &actionFor(FuzzedDataProvider &input, const QString &firstLine, bool first) {
    const Environment &env = *environment;
    if (first) {
        const auto it = env.actionByLine.constFind(firstLine);
        if (it != env.actionByLine.constEnd())
            return env.actions[*it];
        // qHash is called with its default seed of 0, not a seed drawn per process, so replaying
        // an input picks the same action.
        return env.actions[qsizetype(qHash(firstLine) % size_t(env.actions.size()))];
    }
    return env.actions[input.ConsumeIntegralInRange<qsizetype>(0, env.actions.size() - 1)];
}

// work has to be empty and root has to hold just home, work and app. Hidden entries are listed
// too, so a dot file counts.
void checkNothingWrittenOutsideHome() {
    const Environment &env = *environment;
    const QStringList outside =
        QDir(env.work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QStringList top =
        QDir(env.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (!outside.isEmpty() || top.size() != 3) {
        qCritical("written outside the home: %s | %s", qPrintable(outside.join(u',')),
                  qPrintable(top.join(u',')));
        std::abort();
    }
}

void runInput(const QString &firstLine, FuzzedDataProvider &input) {
    auto page = LumoViewController::create();
    auto pageRecord = std::make_shared<PageInfo>();
    pageRecord->url = page->startPage();
    pageRecord->vc = page;
    auto core = LumoCoreViewController::initWithPageObj(pageRecord, std::nullopt);
    core->setViewControllers({page}, false);
    // The page controller's own view is left unloaded: its QML engine's heap reads as leaks.
    page->view();
    // The cast holds because setUp's factory makes nothing but FakeWebView. The pointer does not
    // own the view and must not be used once the page is reset.
    auto *view = static_cast<FakeWebView *>(page->webView());

    QStringList calls;
    const int count = 1 + input.ConsumeIntegralInRange(0, maxCallsPerInput - 1);
    for (int i = 0; i < count; ++i) {
        const Action &action = actionFor(input, firstLine, i == 0);
        // One arg() call with four texts fills all places in a single pass. Chained calls would
        // also replace a "%2" that happened to stand inside a generated text.
        calls << QStringLiteral("[%1,%2,%3,%4]")
                     .arg(jsonText(QStringLiteral("F") + QString::number(nextCallback++)),
                          jsonText(action.className), jsonText(action.name), argumentsFor(input));
    }
    Answers answers;
    // Answers given during the call come back as the return value; later ones arrive in
    // view->deliveries and are collected below.
    record(answers, view->injectBatch(u'[' + calls.join(u',') + u']'));
    // Answers from workers and transfers come within a few milliseconds; effect-only actions never answer.
    QElapsedTimer waited;
    waited.start();
    do {
        // Workers get up to 5 ms to finish before events are handled, so that results they post
        // can be delivered in the same round.
        QThreadPool::globalInstance()->waitForDone(5);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (const QString &results : std::as_const(view->deliveries))
            record(answers, results);
        // Without this the next round would record the same answers again and take them for second
        // ones.
        view->deliveries.clear();
    } while (answers.finalCount.size() < count && waited.elapsed() < answerWaitMs);

    core.reset();
    page.reset();
    pageRecord.reset();
    // No time limit here: a worker still running could write a file after the folders were
    // checked.
    QThreadPool::globalInstance()->waitForDone();
    // No event loop runs between inputs, so objects given to deleteLater() are deleted here. This
    // follows the wait because workers may have queued some.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    checkNothingWrittenOutsideHome();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!environment)
        setUp();
    const auto *bytes = reinterpret_cast<const char *>(data);
    // "Setting get" with a newline and three more bytes gives a line of 11, a rest of 12 and three
    // bytes for the provider. With no newline the whole input is the line and the provider is
    // empty.
    const auto lineEnd = static_cast<const char *>(memchr(bytes, '\n', size));
    const size_t lineLength = lineEnd ? size_t(lineEnd - bytes) : size;
    const QString firstLine = QString::fromUtf8(bytes, qsizetype(lineLength));
    const size_t rest = lineEnd ? lineLength + 1 : size;
    // An empty provider returns the lower bound of each range, so an input of one line alone makes
    // a single call with the arguments [].
    FuzzedDataProvider input(data + rest, size - rest);
    runInput(firstLine, input);
    return 0;
}
