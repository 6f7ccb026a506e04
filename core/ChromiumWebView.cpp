/*
 * Drives one Chromium page over DevTools and reports it as a WebView. What the view and its
 * helpers send goes through command() to the page's session, which holds it back until the page is
 * set up; events return through eventReceived(), which shares them out by method. A load begins in
 * navigate(), reload() or frameNavigated() and is reported as ended by finishLoad(), where
 * loading_ lets only the first ending through. The current address, url_, is set as soon as a
 * navigation is asked for and corrected by the browser's events.
 */
#include "core/ChromiumWebView.h"

#include "core/ChromiumConsole.h"
#include "core/ChromiumDownloads.h"
#include "core/ChromiumPageSettings.h"
#include "core/WwwOrigin.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// QtWebEngine's renderer end statuses.
constexpr int rendererCrashed = 2;

// A text as a JavaScript string literal.
QString scriptString(const QString &text) {
    // QJsonDocument holds only an array or object at its top, so the text is wrapped in an array
    // and the brackets are cut off again: the text a"b becomes ["a\"b"], then "a\"b". Quotes,
    // backslashes and line breaks come out escaped.
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .chopped(1)
        .mid(1);
}

// The page's bridge takes results as the JSON text of their array.
QString deliveryScript(const QString &results) {
    // The test before the call keeps a document without the bridge from throwing. Both arguments
    // are given to one arg() call, which fills the places in a single pass, so a "%1" inside the
    // results stays as it is.
    return QStringLiteral("window.%1 && window.%1(%2)")
        .arg(QLatin1String(ChromiumWebView::deliverFunction), scriptString(results));
}

} // namespace

ChromiumWebView::ChromiumWebView(DevToolsClient &client)
    : client_(client), session_(client),
      interceptor_([this](const QString &method, const QJsonObject &params) { command(method, params); },
                   [this](const QUrl &url) { return allowsNavigation(url); },
                   [this](const QUrl &url) { navigationRefused(url); }),
      surface_([this](const QString &method, const QJsonObject &params, DevToolsClient::Reply reply) {
          command(method, params, std::move(reply));
      }),
      dialogs_([this](const QString &method, const QJsonObject &params) { command(method, params); }),
      newWindows_([this](const QUrl &url) {
          // A window the page opens is loaded in this same view, under the same navigation rule as
          // the page's own documents.
          if (allowsNavigation(url))
              navigate(url);
          else
              navigationRefused(url);
      }) {
    loadTimeout_.setSingleShot(true);
    loadTimeout_.setInterval(loadTimeoutMs);
    // Runs once per started load, as finishLoad stops the timer; navigate() and reload() start it
    // afresh.
    connect(&loadTimeout_, &QTimer::timeout, this, [this] {
        command(QStringLiteral("Page.stopLoading"));
        finishLoad(false, QStringLiteral("The request timed out."));
    });
    connect(&client_, &DevToolsClient::eventReceived, this, &ChromiumWebView::eventReceived);
    connect(&client_, &DevToolsClient::emulationDisturbed, this, &ChromiumWebView::emulateAgain);
    ChromiumDownloads::denyIn(client_);
    connect(&client_, &DevToolsClient::reopened, this, &ChromiumWebView::restore);
    connect(&session_, &ChromiumPageSession::failed, this,
            [this](const QString &reason) { finishLoad(false, reason); });
}

// The browser was started again: the page is made anew and reopened at its current address.
void ChromiumWebView::restore() {
    // What belonged to the ended browser is dropped first: its dialog, script contexts and history
    // entry ids mean nothing to the new one. loading_ must be cleared before makeAnew(), which
    // answers waiting commands with an error: an old Page.navigate among them then finds no load
    // to finish, and the navigation below reports the page's load.
    dialogs_.closed();
    loadTimeout_.stop();
    loading_ = false;
    mainContexts_.clear();
    previousEntryId_ = -1;
    title_.documentChanged();
    session_.makeAnew();
    // Blank documents too: the spare page is known by its blank address.
    if (!url_.isEmpty())
        navigate(url_);
}

// Cleared first: the browser skips a setting equal to the one this session made before.
void ChromiumWebView::emulateAgain(const QString &targetId) {
    // The signal names the page concerned, and each view hears it, so the others ignore it.
    if (targetId != session_.targetId())
        return;
    command(QStringLiteral("Emulation.clearDeviceMetricsOverride"));
    for (const ChromiumPageSettings::Setting &setting : ChromiumPageSettings::emulation())
        command(setting.method, setting.params);
}

void ChromiumWebView::command(const QString &method, const QJsonObject &params, DevToolsClient::Reply reply) {
    session_.command(method, params, std::move(reply));
}

void ChromiumWebView::load(const QUrl &url) {
    navigate(WwwOrigin::asHttps(url));
}

void ChromiumWebView::loadHtml(const QString &html, const QUrl &baseUrl) {
    // Without a base address there is no location to serve the text at, so it travels inside a
    // data URL. Base64 spares escaping characters such as # and %, which have a meaning in a URL.
    if (baseUrl.isEmpty()) {
        navigate(QUrl(QStringLiteral("data:text/html;charset=utf-8;base64,") +
                      QString::fromLatin1(html.toUtf8().toBase64())));
        return;
    }
    const QUrl location = WwwOrigin::asHttps(baseUrl);
    // Handed over before the navigation, so the text is there when the request for the location is
    // paused.
    interceptor_.serveHtmlOnce(location, html);
    navigate(location);
}

void ChromiumWebView::navigate(const QUrl &url) {
    // Set before reportsLoads(), which judges by it, and before any answer, as finishLoad()
    // reports this address.
    url_ = url;
    // Numbers the navigations so that a late answer is told from the current one. If navigation 1
    // is cut short by navigation 2, the error for 1 arrives with a number that no longer matches
    // and does not fail the load of 2.
    const int navigation = ++navigation_;
    loading_ = reportsLoads();
    if (loading_)
        loadTimeout_.start();
    QPointer<ChromiumWebView> self(this);
    command(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}},
            [self, navigation](const QJsonObject &result, const QString &error) {
                if (!self || navigation != self->navigation_)
                    return;
                // The command itself can fail, or it can succeed and carry a network failure in
                // errorText. An answer with neither ends nothing: the load event does that.
                const QString failure =
                    error.isEmpty() ? result.value(QStringLiteral("errorText")).toString() : error;
                if (!failure.isEmpty())
                    self->finishLoad(false, failure);
            });
}

void ChromiumWebView::reload() {
    loading_ = reportsLoads();
    if (loading_)
        loadTimeout_.start();
    command(QStringLiteral("Page.reload"));
}

// Returns false when there is no known entry to return to, and the caller must handle going back
// itself.
bool ChromiumWebView::goBackInHistory() {
    if (previousEntryId_ < 0)
        return false;
    command(QStringLiteral("Page.navigateToHistoryEntry"), {{QStringLiteral("entryId"), previousEntryId_}});
    // Forgotten once used: a second call before readHistory() has found the new previous entry
    // returns false instead of going to the same entry again.
    previousEntryId_ = -1;
    return true;
}

void ChromiumWebView::evaluateScript(const QString &script, ScriptCallback callback) {
    const QJsonObject params{{QStringLiteral("expression"), script}, {QStringLiteral("returnByValue"), true}};
    if (!callback) {
        command(QStringLiteral("Runtime.evaluate"), params);
        return;
    }
    command(QStringLiteral("Runtime.evaluate"), params,
            [callback = std::move(callback)](const QJsonObject &result, const QString &error) {
                // A script that throws answers with exceptionDetails, not with a command error.
                // The callback then gets an invalid QVariant, the same as for a script whose value
                // is undefined.
                const bool failed = !error.isEmpty() || result.contains(QStringLiteral("exceptionDetails"));
                callback(failed ? QVariant()
                                : result.value(QStringLiteral("result"))
                                      .toObject()
                                      .value(QStringLiteral("value"))
                                      .toVariant());
            });
}

// Names no context, so it runs in the main frame's current document, unlike the reply in
// bindingCalled(), which is tied to the document that asked.
void ChromiumWebView::deliverResults(const QString &results) {
    command(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), deliveryScript(results)}});
}

void ChromiumWebView::eventReceived(const QString &sessionId, const QString &method,
                                    const QJsonObject &params) {
    // The surface sees the events first but keeps only the screencast frames; navigations and load
    // events it also acts on still come through here.
    if (!session_.isOwn(sessionId) || surface_.eventReceived(method, params))
        return;
    // The target's id is passed as the main frame's id: for a page target Chromium uses the same
    // value for both. The other frame checks in this class rest on that too.
    if (method == QLatin1String("Fetch.requestPaused"))
        interceptor_.requestPaused(params, session_.targetId(), url_);
    else if (method == QLatin1String("Runtime.bindingCalled"))
        bindingCalled(params);
    else if (method == QLatin1String("Runtime.consoleAPICalled"))
        tellConsole(ChromiumConsole::fromConsoleCall(params));
    else if (method == QLatin1String("Runtime.exceptionThrown"))
        tellConsole(
            ChromiumConsole::fromException(params.value(QStringLiteral("exceptionDetails")).toObject()));
    else if (method == QLatin1String("Runtime.executionContextCreated"))
        contextCreated(params.value(QStringLiteral("context")).toObject());
    else if (method == QLatin1String("Runtime.executionContextDestroyed"))
        mainContexts_.remove(params.value(QStringLiteral("executionContextId")).toInt());
    else if (method == QLatin1String("Runtime.executionContextsCleared"))
        mainContexts_.clear();
    else if (method == QLatin1String("Page.frameNavigated"))
        frameNavigated(params.value(QStringLiteral("frame")).toObject());
    else if (method == QLatin1String("Page.navigatedWithinDocument") &&
             params.value(QStringLiteral("frameId")).toString() == session_.targetId())
        url_ = QUrl(params.value(QStringLiteral("url")).toString());
    else if (method == QLatin1String("Page.loadEventFired"))
        loadEventFired();
    else if (method == QLatin1String("Page.windowOpen"))
        newWindows_.windowOpened(params);
    else if (method == QLatin1String("Page.javascriptDialogOpening"))
        dialogs_.opening(params, surface_.item());
    else if (method == QLatin1String("Page.javascriptDialogClosed"))
        dialogs_.closed();
    else if (method == QLatin1String("Inspector.targetCrashed")) {
        // No loadFinished follows for a load cut off by the crash; renderProcessTerminated alone
        // tells of it. With loading_ cleared and the timer stopped, no timeout is reported later.
        dialogs_.closed();
        loadTimeout_.stop();
        loading_ = false;
        emit renderProcessTerminated(rendererCrashed, 0);
    }
}

// Keeps the ids of the main frame's default contexts, those the page's own scripts run in.
// Isolated worlds are not default, and sub-frames carry another frame id.
void ChromiumWebView::contextCreated(const QJsonObject &context) {
    const QJsonObject aux = context.value(QStringLiteral("auxData")).toObject();
    if (aux.value(QStringLiteral("isDefault")).toBool() &&
        aux.value(QStringLiteral("frameId")).toString() == session_.targetId())
        mainContexts_.insert(context.value(QStringLiteral("id")).toInt());
}

// A batch, a title or a window.open from the page's own main-frame document; sub-frames and other worlds are
// not heard.
void ChromiumWebView::bindingCalled(const QJsonObject &params) {
    // Bindings exist in sub-frames as well, so the calling context decides whether the call is
    // heard, before its name or payload is looked at.
    const int context = params.value(QStringLiteral("executionContextId")).toInt();
    if (!mainContexts_.contains(context))
        return;
    const QString name = params.value(QStringLiteral("name")).toString();
    const QString payload = params.value(QStringLiteral("payload")).toString();
    if (name == QLatin1String(ChromiumPageTitle::bindingName)) {
        title_.toldByPage(payload);
        return;
    }
    if (name == QLatin1String(ChromiumNewWindows::bindingName)) {
        newWindows_.openedByPage(payload);
        return;
    }
    if (name != QLatin1String(ChromiumPageSettings::bindingName))
        return;
    const QString reply = handleBatch(payload);
    if (reply.isEmpty())
        return;
    // Tied to the calling context: if the page has moved on meanwhile, the reply does not reach
    // the new document, which never asked for it.
    command(QStringLiteral("Runtime.evaluate"),
            {{QStringLiteral("expression"), deliveryScript(reply)}, {QStringLiteral("contextId"), context}});
}

void ChromiumWebView::tellConsole(const ChromiumConsole::Message &message) {
    emit consoleMessage(message.level, message.text, message.lineNumber, message.sourceId);
}

void ChromiumWebView::frameNavigated(const QJsonObject &frame) {
    if (frame.contains(QStringLiteral("parentId")) ||
        frame.value(QStringLiteral("id")).toString() != session_.targetId())
        return;
    title_.documentChanged();
    // Set when the browser shows its own error page. The address that failed is kept as the
    // current one, and since the load ends here, the error page's load event is not taken for a
    // success.
    const QString unreachable = frame.value(QStringLiteral("unreachableUrl")).toString();
    if (!unreachable.isEmpty()) {
        url_ = QUrl(unreachable);
        finishLoad(false, QStringLiteral("The page could not be loaded."));
        return;
    }
    // The protocol gives the fragment apart, with its # sign: "index.html" and "#top" make
    // "index.html#top".
    url_ = QUrl(frame.value(QStringLiteral("url")).toString() +
                frame.value(QStringLiteral("urlFragment")).toString());
    if (!reportsLoads())
        return;
    // A navigation the page began itself, by a link for instance, did not pass through navigate(),
    // so its load and timeout start here.
    if (!loading_) {
        loading_ = true;
        loadTimeout_.start();
    }
    emit loadStarted(url_);
}

// The other engine reports a refused navigation as a failed load of its location; the page stays.
// One of ours is reported by its answer.
void ChromiumWebView::navigationRefused(const QUrl &url) {
    // When the refused address is the one navigate() asked for, the answer to Page.navigate
    // carries the error and finishLoad() reports it; telling it here too would report the load
    // twice. For a link followed on a page at rest, loading_ is false and this signal is the only
    // report.
    if (loading_ && url == url_)
        return;
    emit loadFinished(url, false, QStringLiteral("net::ERR_ABORTED"));
}

void ChromiumWebView::loadEventFired() {
    if (loading_)
        finishLoad(true, QString());
    readHistory();
}

// The first ending counts: a load event that comes after the timeout finds loading_ false and is
// not reported. The state is settled before the signal, as a slot may start the next load at once.
void ChromiumWebView::finishLoad(bool ok, const QString &errorText) {
    if (!loading_)
        return;
    loading_ = false;
    loaded_ = true;
    loadTimeout_.stop();
    emit loadFinished(url_, ok, errorText);
}

WebView::LoadState ChromiumWebView::loadState() const {
    if (loading_)
        return LoadState::Loading;
    // Loaded means that a load has ended, whether it succeeded or not.
    return loaded_ ? LoadState::Loaded : LoadState::NoDocument;
}

// The current entry's title, and the entry that going back returns to; none when it is the blank
// page the view started on.
void ChromiumWebView::readHistory() {
    QPointer<ChromiumWebView> self(this);
    command(QStringLiteral("Page.getNavigationHistory"), {},
            [self](const QJsonObject &result, const QString &) {
                if (!self)
                    return;
                const int current = result.value(QStringLiteral("currentIndex")).toInt();
                const QJsonArray entries = result.value(QStringLiteral("entries")).toArray();
                self->title_.readFromHistory(
                    entries.at(current).toObject().value(QStringLiteral("title")).toString());
                // At the first entry the index is -1, for which at() gives an undefined value and
                // thus an empty object, counted as blank. With a blank page, A and B in the
                // history and B current, A's id is kept; with A current, the entry before is the
                // blank page and the id becomes -1.
                const QJsonObject previous = entries.at(current - 1).toObject();
                const bool blank =
                    previous.isEmpty() ||
                    QUrl(previous.value(QStringLiteral("url")).toString()).scheme() == QLatin1String("about");
                self->previousEntryId_ = blank ? -1 : previous.value(QStringLiteral("id")).toInt(-1);
            });
}

// The blank document a view starts on is no page of the application's: its loads are not told.
bool ChromiumWebView::reportsLoads() const {
    // Judges by url_, so a caller must have set the new address first.
    return url_.scheme() != QLatin1String("about");
}
