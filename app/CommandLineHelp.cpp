/*
 * Keeps lumo-debug's options as one table of QCommandLineOption entries and builds the help and
 * version texts. optionList() serves two readers: the parser in CommandLineOptions takes its
 * options from it, and optionTable() lays out the same entries for usage(). An entry added to the
 * table is therefore both accepted and listed without further code. The functions keep no state
 * between calls, apart from the program name.
 */
#include "app/CommandLineHelp.h"

#include "platform/chromium/ChromiumBrowser.h"

#include <QStringList>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

// Fixed text that usage() puts first; it is not derived from optionList(), so a change to the
// table does not reach it.
const QString synopsis = QStringLiteral(
    "Usage: lumo-debug [--app DIR] [--home DIR] [--start-page PAGE] [--device phone|tablet] [--headless]\n"
    "                  [--quit-after SECONDS] [--screenshot FILE] [--log FILE] [--remote-debugging PORT]\n"
    "                  [--location LAT,LON|FILE|off] [--camera FILE|DIR] [--watch] [--trace FILE] "
    "[--verbose]\n"
    "                  [--debug-menu] [--debug-button on|off] [--automation PORT] [--parent-pipe FD]\n"
    "                  [--har FILE] [--network offline|slow|fast|OFFLINE_LATENCY_DOWN_UP] [--record FILE]\n"
    "       lumo-debug --init DIR\n"
    "       lumo-debug -h | --help | --version\n");

} // namespace

// The name is a function-local static, so the returned reference stays valid for callers that keep
// it.
const QString &CommandLineHelp::program() {
    static const QString name = QStringLiteral("lumo-debug");
    return name;
}

// Each entry holds the name or names, the description, the value's name and the default, in that
// order. An entry without a value name is a plain switch, and the parser takes no value for it. A
// default, such as phone for --device, is what the parser's value() gives when the option is
// absent, while isSet() still answers false. The list is built anew at each call.
QList<QCommandLineOption> CommandLineHelp::optionList() {
    // Where an entry has two names the long one stands last: the check of what is given beside
    // --init takes the last name and puts two dashes before it.
    return {
        {QStringLiteral("app"),
         QStringLiteral("The application folder (www/, container.xml, Info.plist); by default the sample "
                        "application."),
         QStringLiteral("DIR")},
        {QStringLiteral("home"), QStringLiteral("The application's home directory; created when missing."),
         QStringLiteral("DIR")},
        {QStringLiteral("start-page"),
         QStringLiteral("Overrides the configuration's start page (a path in www/ or a location)."),
         QStringLiteral("PAGE")},
        {QStringLiteral("device"), QStringLiteral("The simulated device: phone (default) or tablet."),
         QStringLiteral("phone|tablet"), QStringLiteral("phone")},
        {QStringLiteral("headless"), QStringLiteral("No window on a display (offscreen rendering).")},
        {QStringLiteral("quit-after"), QStringLiteral("Quits after that many seconds."),
         QStringLiteral("SECONDS")},
        {QStringLiteral("screenshot"), QStringLiteral("Writes a PNG of the screen just before quitting."),
         QStringLiteral("FILE")},
        {QStringLiteral("log"), QStringLiteral("Appends the log to this file too."), QStringLiteral("FILE")},
        {QStringLiteral("remote-debugging"),
         QStringLiteral("Opens the web inspector on 127.0.0.1 at PORT (on the Chromium engine behind the "
                        "automation token)."),
         QStringLiteral("PORT")},
        {QStringLiteral("location"),
         QStringLiteral("The position source: a fixed LAT,LON, an NMEA log FILE replayed, or off."),
         QStringLiteral("LAT,LON|FILE|off")},
        {QStringLiteral("camera"),
         QStringLiteral(
             "Pictures shown as the camera's frames, one every 0.5 s, cycling: a PNG or JPEG file, "
             "or every picture in a folder in name order."),
         QStringLiteral("FILE|DIR")},
        {QStringLiteral("watch"),
         QStringLiteral("Reloads the top page when a file under the application's www/ changes.")},
        {QStringLiteral("trace"),
         QStringLiteral("Writes every bridge command to FILE as a trace event (Chrome trace-event JSON)."),
         QStringLiteral("FILE")},
        {QStringLiteral("verbose"),
         QStringLiteral("Also shows the toolkit's noise in the terminal (start-up dump, font "
                        "warnings, view dumps); the log file always has it.")},
        {QStringLiteral("debug-menu"),
         QStringLiteral("Opens the debug menu once the first page has loaded (for screenshots).")},
        {QStringLiteral("debug-button"),
         QStringLiteral("Shows the debug button over the pages (on, the default) or not (off: screenshots "
                        "without it)."),
         QStringLiteral("on|off"), QStringLiteral("on")},
        {QStringLiteral("automation"),
         QStringLiteral("Serves the automation endpoint on 127.0.0.1 at PORT (0 picks a free one); the token "
                        "is LUMO_AUTOMATION_TOKEN or a random one, printed on standard error."),
         QStringLiteral("PORT")},
        {QStringLiteral("parent-pipe"),
         QStringLiteral("Quits when the pipe at file descriptor FD ends: the process holding its other end "
                        "has gone (test clients pass it so that no lumo-debug outlives its runner)."),
         QStringLiteral("FD")},
        {QStringLiteral("har"),
         QStringLiteral("Writes the native HTTP traffic to FILE as HAR 1.2 when lumo-debug ends."),
         QStringLiteral("FILE")},
        {QStringLiteral("network"),
         QStringLiteral(
             "The network of native requests: offline, slow, fast, or 0|1_LATENCYMS_DOWNKBPS_UPKBPS "
             "(0 kbps: no limit)."),
         QStringLiteral("offline|slow|fast|OFFLINE_LATENCY_DOWN_UP")},
        {QStringLiteral("record"),
         QStringLiteral("Records the session into FILE as a node:test file on lumo-test (written after each "
                        "step); Ctrl+Shift+C adds a check of the element under the pointer."),
         QStringLiteral("FILE")},
        {QStringLiteral("engine"),
         QStringLiteral("The engine pages run in: qtwebengine (the default, Chromium 102) or chromium (the "
                        "Debian package chromium, over its DevTools pipe); by default LUMO_ENGINE, else "
                        "qtwebengine."),
         QStringLiteral("qtwebengine|chromium")},
        {QStringLiteral("init"),
         QStringLiteral("Makes a new application folder in DIR (which must be empty or new) and exits."),
         QStringLiteral("DIR")},
        {QStringLiteral("version"), QStringLiteral("Prints the version and exits.")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Prints this text and exits.")},
    };
}

// "-h, --help", "--app DIR": one letter names take one dash.
QString CommandLineHelp::syntaxOf(const QCommandLineOption &option) {
    // The dashes depend on the length of each name alone, so a new one letter alias needs no extra
    // code here.
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString syntax = names.join(QStringLiteral(", "));
    // A switch has an empty value name, so its syntax ends after the names, as in "--watch".
    if (!option.valueName().isEmpty())
        syntax += QLatin1Char(' ') + option.valueName();
    return syntax;
}

// Descriptions start in one column, two spaces after the longest option.
QString CommandLineHelp::optionTable() {
    // The list is walked twice, because the width of the longest syntax must be known before the
    // first row can be padded.
    const QList<QCommandLineOption> options = optionList();
    qsizetype width = 0;
    // The longest is now "--network offline|slow|fast|OFFLINE_LATENCY_DOWN_UP" with 51 characters.
    // "-h, --help" has 10 and gets 41 spaces of padding, so every description starts after 2 + 51
    // + 2 = 55 characters. A longer option moves the whole column to the right.
    for (const QCommandLineOption &option : options)
        width = std::max(width, syntaxOf(option).size());
    QStringList rows;
    // The negative field width makes arg() pad on the right, which aligns the syntax to the left.
    // The description goes in with the last arg() call, so a percent sign in it is not taken for a
    // placeholder. Descriptions are not wrapped: each stays on one row however long it is.
    for (const QCommandLineOption &option : options)
        rows << QStringLiteral("  %1  %2").arg(syntaxOf(option), -int(width)).arg(option.description());
    // Joined without a newline at the end; usage() adds that one.
    return rows.join(QLatin1Char('\n'));
}

// The synopsis ends with a newline of its own, so the newline that opens the next literal makes an
// empty line between the two.
QString CommandLineHelp::usage() {
    return synopsis +
           QStringLiteral("\nLumo hybrid-application container, debugging edition.\n\nOptions:\n") +
           optionTable() + QLatin1Char('\n');
}

// LUMO_VERSION must be a macro that expands to a string literal, since QStringLiteral builds its
// data at compile time; without that definition the file does not compile.
QString CommandLineHelp::version() {
    return QStringLiteral("%1 %2").arg(program(), QStringLiteral(LUMO_VERSION));
}

QString CommandLineHelp::engineVersion() {
    // An empty version stands for no installed Chromium and is replaced below by a text naming the
    // package. The first line's two versions come from the Qt WebEngine library itself. All three
    // go into one arg() call, so text put in for one marker is not searched for the others.
    const QString chromium = ChromiumBrowser::installedVersion();
    return QStringLiteral("web engine: Qt WebEngine %1, Chromium %2\nchromium engine: %3")
        .arg(QString::fromLatin1(qWebEngineVersion()), QString::fromLatin1(qWebEngineChromiumVersion()),
             chromium.isEmpty() ? QStringLiteral("not installed (the Debian package chromium)") : chromium);
}
