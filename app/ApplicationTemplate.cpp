/*
 * Writes a starter application into a new or empty folder. create() first lets refusal() check the
 * target and make the folder with its www/ inside, then writes the files one by one. The helpers
 * share one convention: an empty string means success, anything else is the message for the user.
 * After a failed write, the files already written stay in place.
 */
#include "app/ApplicationTemplate.h"

#include "core/PluginRegistry.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariantMap>

namespace {

const QString bridgeDeclarations = QStringLiteral(":/lumo/core/js/lumo.d.ts");
const QString debugButtonImage = QStringLiteral(":/lumo/platform/views/qml/images/DebugButton.png");

// Filled in by QString::arg(), which replaces both %1 markers with the application's name. Another
// percent sign followed by a digit, in the styles or the script, would be taken for a marker too.
// The script asks once on loading and again on each click.
const QString startPage = QStringLiteral(R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>%1</title>
<style>
  body { font-family: sans-serif; margin: 16px; color: #222; }
  button { font: inherit; padding: 8px 12px; border: none; border-radius: 8px; background: #007aff; color: white; }
  pre { white-space: pre-wrap; word-break: break-all; background: #f2f2f7; padding: 8px; }
</style>
</head>
<body>
<h1>%1</h1>
<p>This page calls the page plugin through <code>lumo.exec</code> and shows its answer.</p>
<button id="ask">Where am I?</button>
<pre id="answer">waiting…</pre>
<script>
  function ask() {
    const answer = document.getElementById('answer');
    const show = text => { answer.textContent = text; console.log(text); };
    lumo.exec('Page', 'getCurrentUri', [],
              location => show('Page.getCurrentUri: ' + location),
              error => show('Page.getCurrentUri failed: ' + error));
  }
  document.getElementById('ask').addEventListener('click', ask);
  ask();
</script>
</body>
</html>
)");

QString writeFile(const QString &path, const QByteArray &content) {
    // Both values go in through one arg() call, so a path that itself contains %2 is left as it
    // is.
    if (const std::optional<QString> error = AtomicFile::replace(path, content))
        return QStringLiteral("--init: could not write %1: %2").arg(path, *error);
    return QString();
}

QString copyResource(const QString &resource, const QString &path) {
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("--init: the built-in file %1 is missing.").arg(resource);
    return writeFile(path, source.readAll());
}

QString infoPlist(const QString &path, const QString &name) {
    QString identifier = name.toLower();
    // Each run of other characters becomes one hyphen: "My App 2" is lowered to "my app 2", then
    // turned into "my-app-2", giving dev.lumo.my-app-2. The display name keeps the original
    // spelling.
    identifier.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    const QVariantMap info{
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("dev.lumo.") + identifier},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("1")},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
        {QStringLiteral("CFBundleDisplayName"), name},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("lumo-debug")},
    };
    QString error;
    if (!PropertyList::writeFile(path, info, &error))
        return QStringLiteral("--init: could not write %1: %2").arg(path, error);
    return QString();
}

// Besides checking, this makes the folder, so it has to run before the files are written.
QString refusal(const QString &dir) {
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir())
        return QStringLiteral("--init: %1 is a file, not a folder.").arg(dir);
    // Hidden entries count, so a folder holding only a dot file is refused. Without NoDotAndDotDot
    // the entries "." and ".." would make every folder look filled.
    if (info.exists() && !QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        return QStringLiteral("--init: the folder %1 is not empty.").arg(dir);
    // Creating www/ also creates the folder itself and its missing parents.
    if (!QDir().mkpath(QDir(dir).filePath(QStringLiteral("www"))))
        return QStringLiteral("--init: could not make the folder %1.").arg(dir);
    return QString();
}

} // namespace

QByteArray ApplicationTemplate::containerXml() {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container version=\"1\">\n"
                     "  <start-page src=\"index.html\"/>\n"
                     "  <setting name=\"HideStatusBar\" value=\"false\"/>\n";
    const PluginRegistry &registry = PluginRegistry::instance();
    for (const QString &className : registry.classNames()) {
        // Used without a null test: the names come from the same registry, and each one must be
        // found there.
        const PluginRegistry::PluginClass *plugin = registry.find(className);
        // Only classes started with each page get the startup attribute; the others are written
        // without it.
        const bool startup = plugin->start == PluginRegistry::Start::WithEachPage;
        xml += QStringLiteral("  <service name=\"%1\" class=\"%2\"%3/>\n")
                   .arg(plugin->service, className, startup ? QStringLiteral(" startup=\"true\"") : QString())
                   .toUtf8();
    }
    xml += "  <allow host=\"127.0.0.1\"/>\n  <allow host=\"localhost\"/>\n</container>\n";
    return xml;
}

QString ApplicationTemplate::create(const QString &dir) {
    if (const QString error = refusal(dir); !error.isEmpty())
        return error;
    const QDir folder(dir);
    // Taken from the absolute path, so "." gives the current folder's name and a trailing slash
    // does not leave the name empty.
    const QString name = QFileInfo(folder.absolutePath()).fileName();
    // The list runs all five writes in this order, even after one has failed; the loop below then
    // reports the first error.
    const QStringList errors{
        writeFile(folder.filePath(QStringLiteral("container.xml")), containerXml()),
        infoPlist(folder.filePath(QStringLiteral("Info.plist")), name),
        copyResource(debugButtonImage, folder.filePath(QStringLiteral("Debug.png"))),
        writeFile(folder.filePath(QStringLiteral("www/index.html")),
                  startPage.arg(name.toHtmlEscaped()).toUtf8()),
        copyResource(bridgeDeclarations, folder.filePath(QStringLiteral("lumo.d.ts"))),
    };
    for (const QString &error : errors)
        if (!error.isEmpty())
            return error;
    return QString();
}
