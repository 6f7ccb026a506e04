/*
 * Runs one application page: it makes the web view and its command bridge, makes plugins on demand
 * and decides which locations the view may load. createView works in a fixed order, view and
 * bridge first, then the startup plugins, then the start page, because a plugin is attached to
 * both view and bridge. After that the view's callbacks and signals drive the code: batches go to
 * the bridge, which asks back here for plugins by service name, navigations are put to the access
 * list, and a starting load resets bridge and plugins.
 */
#include "core/ContainerViewController.h"

#include "core/AppRoutes.h"
#include "core/CommandBridge.h"
#include "core/ContainerPlugin.h"
#include "core/Log.h"
#include "core/PageConsoleMessage.h"
#include "core/PluginRegistry.h"
#include "core/WebViewPool.h"
#include "core/WwwOrigin.h"
#include "platform/storage/ApplicationFolders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QQuickItem>

namespace {

const QString wwwFolder = QStringLiteral("www");

// What this engine cannot do for the application's pages, named once with the way around it.
void explainUnsupported(const QString &message) {
    // Static, so the explanation is given once per process, not once per controller; the message
    // itself is still logged by the caller.
    static bool fetchExplained = false;
    if (fetchExplained ||
        !message.contains(QStringLiteral("Fetch API cannot load %1:").arg(QLatin1String(WwwOrigin::scheme))))
        return;
    fetchExplained = true;
    Log::write(QStringLiteral("fetch() of the application's own files does not work in this engine: read "
                              "them with XMLHttpRequest, or import them into the bundle."));
}

// Holds the factory in a function-local static, so a replacement set before the first use is kept.
// A replacement affects only views made after it.
ContainerViewController::WebViewFactory &webViewFactory() {
    static ContainerViewController::WebViewFactory factory = [] { return WebViewPool::take(); };
    return factory;
}

} // namespace

ContainerViewController::ContainerViewController()
    : startPage_(ContainerConfiguration::shared().startPage()),
      settings_(ContainerConfiguration::shared().settings()),
      accessList_(ContainerConfiguration::shared().allowedHosts()) {
    if (startPage_.isEmpty())
        startPage_ = QStringLiteral("index.html");
}

// Pending work can keep a plugin alive after this controller, so each one is detached first and no
// longer reaches the page. The bridge is a child object, but waiting for QObject to delete it
// would leave it alive while the members its plugin lookup uses are already destroyed.
ContainerViewController::~ContainerViewController() {
    for (const auto &plugin : std::as_const(plugins_))
        plugin->detach();
    delete bridge_.data();
}

CommandBridge *ContainerViewController::bridge() const {
    return bridge_;
}

void ContainerViewController::setWebViewFactory(WebViewFactory factory) {
    webViewFactory() = std::move(factory);
}

// The returned item has no parent yet, so the caller must take it over. A startup class that
// cannot be made is logged and skipped, and the page still loads.
QQuickItem *ContainerViewController::createView() {
    auto *root = new QQuickItem;
    createWebView(root);
    for (const QString &className : ContainerConfiguration::shared().startupClasses())
        pluginOfClass(className);
    loadStartPage();
    return root;
}

void ContainerViewController::createWebView(QQuickItem *root) {
    webView_ = webViewFactory()();
    bridge_ = new CommandBridge(
        webView_.get(), [this](const QString &service) { return pluginForService(service); }, this);
    // The handler keeps its own copy of bridge_ and tests it on each call, so a batch arriving
    // after the bridge has gone is answered with an empty string.
    webView_->setBatchHandler(
        [bridge = bridge_](const QString &batch) { return bridge ? bridge->runBatch(batch) : QString(); });
    webView_->setNavigationPolicy([this](const QUrl &url) { return decideNavigation(url); });
    connect(webView_.get(), &WebView::loadStarted, this, &ContainerViewController::pageLoadStarted);
    connect(webView_.get(), &WebView::loadFinished, this,
            [this](const QUrl &url, bool ok, const QString &error) {
                if (!ok)
                    Log::print(QStringLiteral("Failed to load %@: %@"), {url.toString(), error});
                startPageLoadFinished(ok);
            });
    connect(webView_.get(), &WebView::consoleMessage, this,
            [](int level, const QString &message, int lineNumber, const QString &sourceId) {
                // A claimed message ends here and is not written to the log.
                if (PageConsoleMessage::deliverClaimed(message))
                    return;
                explainUnsupported(message);
                Log::write(PageConsoleMessage::entry(level, message, lineNumber, sourceId,
                                                     ApplicationFolders::wwwDir()));
            });
    connect(webView_.get(), &WebView::renderProcessTerminated, this, &ContainerViewController::rendererEnded);
    // The view fills its parent itself, at the window's zoom.
    if (QQuickItem *item = webView_->item())
        item->setParentItem(root);
}

ContainerPlugin *ContainerViewController::pluginForService(const QString &service) {
    const QString className = ContainerConfiguration::shared().classForService(service);
    if (className.isEmpty()) {
        Log::print(QStringLiteral("ERROR: Service '%@' is not mapped to a plugin in container.xml."),
                   {service});
        return nullptr;
    }
    return pluginOfClass(className);
}

// One plugin per class, not per service: two services mapped to the same class share an instance
// and its state. A class that cannot be made is not remembered, so each further request tries and
// logs again.
ContainerPlugin *ContainerViewController::pluginOfClass(const QString &className) {
    if (const auto it = plugins_.constFind(className); it != plugins_.constEnd())
        return it->get();
    std::shared_ptr<ContainerPlugin> plugin = PluginRegistry::instance().create(className);
    if (!plugin) {
        Log::print(QStringLiteral("ERROR: Plugin class '%@' does not exist."), {className});
        return nullptr;
    }
    plugin->attach(webView_.get(), this, bridge_);
    // Stored before onInitialize, so that a request for the same class made during initialization
    // finds this instance instead of making a second one.
    plugins_.insert(className, plugin);
    plugin->onInitialize();
    return plugin.get();
}

// Gives the location to load, or nothing when the start page is not there. "index.html?x=1" gives
// nothing, while "index.html#/list?x=1" passes the first test, since only the text before the "#"
// is searched. A file location is converted before the check for a served file, so that it is
// checked too; a location outside the application's origin is returned unchecked.
std::optional<QUrl> ContainerViewController::resolveStartPage(const QString &startPage) {
    const QString www = ApplicationFolders::wwwDir();
    const bool relative = !startPage.contains(QLatin1String("://"));
    // A relative start page names a file up to its fragment: a query part is part of that name.
    if (relative && startPage.section(QLatin1Char('#'), 0, 0).contains(QLatin1Char('?')))
        return std::nullopt;
    QUrl url = relative ? WwwOrigin::url(startPage) : QUrl(startPage);
    if (const auto origin = WwwOrigin::fromFileLocation(url, www))
        url = *origin;
    if (WwwOrigin::contains(url) &&
        !AppRoutes::servedFile(url, www, ContainerConfiguration::shared().startPage()))
        return std::nullopt;
    return url;
}

void ContainerViewController::loadStartPage() {
    if (const auto url = resolveStartPage(startPage_)) {
        startPageState_ = StartPageState::Loading;
        loadUrl(*url);
        return;
    }
    // Set before the error text is loaded: startPageLoadFinished acts only on Loading, so the
    // error page's own successful load does not count as the start page's.
    startPageState_ = StartPageState::Missing;
    const auto inWww = AppRoutes::startPagePath(startPage_);
    const QString named = startPage_.contains(QLatin1String("://")) && inWww ? *inWww : startPage_;
    const QString text =
        Log::format(QStringLiteral("ERROR: Start Page at '%@/%@' was not found."), {wwwFolder, named});
    Log::write(text);
    webView_->loadHtml(QStringLiteral("<html><body> %1 </body></html>").arg(text.toHtmlEscaped()), QUrl());
}

void ContainerViewController::startPageLoadFinished(bool ok) {
    if (startPageState_ == StartPageState::Loading)
        startPageState_ = ok ? StartPageState::Loaded : StartPageState::Missing;
}

// Only a refused location gets the explaining page; one handed to the desktop leaves the view as
// it is.
void ContainerViewController::loadUrl(const QUrl &url) {
    if (!webView_)
        return;
    if (decideNavigation(url))
        webView_->load(url);
    else if (accessList_.decide(url) == AccessList::Decision::Refuse)
        showRefusedLocation(url);
}

// Our own load refused would leave the page blank: it says instead what was refused and what allows it.
void ContainerViewController::showRefusedLocation(const QUrl &url) {
    const QString element = QStringLiteral("<allow host=\"%1\"/>").arg(url.host());
    // Both values are filled in by one arg call, which replaces in a single pass: with chained
    // calls, a "%2F" in the location would be taken for the second placeholder.
    webView_->loadHtml(
        QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width\"><title>Location refused</title>"
            "<style>body{font-family:sans-serif;margin:24px;line-height:1.4}"
            "code{background:#eee;padding:2px 4px}.location{word-break:break-all}</style></head><body>"
            "<h2>Location refused</h2><p>The access list refused <code class=\"location\">%1</code>.</p>"
            "<p>To allow it, add <code>%2</code> to the application's <code>container.xml</code>."
            "</p></body></html>")
            .arg(url.toString().toHtmlEscaped(), element.toHtmlEscaped()),
        QUrl());
}

// Not a plain query: a refusal is logged, and a location meant for the desktop is opened there at
// once, so each call can start an application.
bool ContainerViewController::decideNavigation(const QUrl &url) {
    switch (accessList_.decide(url)) {
    case AccessList::Decision::Load:
        return true;
    case AccessList::Decision::Refuse:
        Log::print(QStringLiteral("ERROR: Internal navigation rejected - <allow> not set for url='%@'"),
                   {url.toString()});
        return false;
    case AccessList::Decision::HandToDesktop:
        if (!QDesktopServices::openUrl(url))
            Log::print(QStringLiteral("No application can open '%@'."), {url.toString()});
        return false;
    }
    return false;
}

void ContainerViewController::pageLoadStarted() {
    // The bridge goes first, so that a result a plugin sends from onReset is not forgotten with
    // the old document's.
    if (bridge_)
        bridge_->reset();
    for (const auto &plugin : std::as_const(plugins_))
        plugin->onReset();
}

void ContainerViewController::rendererEnded(int status, int exitCode) {
    Log::print(QStringLiteral("The renderer of page '%@' ended (status %d, exit code %d); reload the page to "
                              "show it again."),
               {webView_ ? webView_->url().toString() : QString(), status, exitCode});
}

void ContainerViewController::cleanTemporaryDirectory() {
    const QString tmp = ApplicationFolders::tmpDir();
    if (ApplicationFolders::homeDir().isEmpty())
        return;
    // Hidden and system entries are included, which on Unix also lists links whose target is gone.
    // The folder itself stays.
    const QFileInfoList entries =
        QDir(tmp).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        QString error;
        // isDir follows links, so a link to a folder is sorted out here and removed as a file: the
        // link goes, the folder it points to keeps its contents.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!QDir(path).removeRecursively())
                error = QStringLiteral("the folder or part of it could not be removed");
        } else if (QFile file(path); !file.remove()) {
            error = file.errorString();
        }
        if (!error.isEmpty())
            Log::print(QStringLiteral("Failed to delete: %@ (error: %@)"), {path, error});
    }
}
