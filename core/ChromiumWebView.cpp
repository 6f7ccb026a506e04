#include "core/ChromiumWebView.h"

#include "core/ContainerConfiguration.h"
#include "core/RemoteRequestFilter.h"
#include "core/WwwFile.h"
#include "core/WwwOrigin.h"
#include "platform/device/DeviceProfile.h"
#include "platform/http/HttpApplicationIdentity.h"
#include "platform/http/HttpStandardHeaders.h"
#include "platform/storage/ApplicationFolders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// QtWebEngine's console levels, which the container reads.
enum ConsoleLevel { InfoLevel = 0, WarningLevel = 1, ErrorLevel = 2 };
// QtWebEngine's renderer end statuses.
constexpr int rendererCrashed = 2;

QString readResource(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString &bridgeScript() {
    static const QString script = readResource(QStringLiteral(":/lumo/core/js/bridge.js"));
    return script;
}

// A text as a JavaScript string literal.
QString scriptString(const QString &text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .chopped(1)
        .mid(1);
}

// A console argument as the console prints it.
QString argumentText(const QJsonObject &remote) {
    const QJsonValue value = remote.value(QStringLiteral("value"));
    if (value.isString())
        return value.toString();
    if (remote.contains(QStringLiteral("unserializableValue")))
        return remote.value(QStringLiteral("unserializableValue")).toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (remote.value(QStringLiteral("type")).toString() == QLatin1String("undefined"))
        return QStringLiteral("undefined");
    if (remote.contains(QStringLiteral("description")))
        return remote.value(QStringLiteral("description")).toString();
    return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
}

int consoleLevel(const QString &type) {
    if (type == QLatin1String("warning"))
        return WarningLevel;
    if (type == QLatin1String("error") || type == QLatin1String("assert"))
        return ErrorLevel;
    return InfoLevel;
}

// The words the log names a missing file's kind with, as for the other engine.
QString resourceName(const QString &type) {
    if (type == QLatin1String("Script"))
        return QStringLiteral("The script");
    if (type == QLatin1String("Stylesheet"))
        return QStringLiteral("The style sheet");
    if (type == QLatin1String("Image"))
        return QStringLiteral("The image");
    if (type == QLatin1String("Font"))
        return QStringLiteral("The font");
    if (type == QLatin1String("XHR") || type == QLatin1String("Fetch"))
        return QStringLiteral("The fetch");
    return QStringLiteral("A resource");
}

// What a page's script sends on its own: fetch(), XMLHttpRequest, beacons and pings.
bool isScriptCall(const QString &resourceType) {
    return resourceType == QLatin1String("XHR") || resourceType == QLatin1String("Fetch") ||
           resourceType == QLatin1String("Ping");
}

QJsonObject scriptCalls(const QString &resourceType) {
    return {{QStringLiteral("urlPattern"), QStringLiteral("*")},
            {QStringLiteral("resourceType"), resourceType}};
}

QJsonObject deviceMetrics() {
    const DeviceProfile &device = DeviceProfile::current();
    const int width = qRound(device.screenSize.width());
    const int height = qRound(device.screenSize.height());
    return {{QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("screenWidth"), width},
            {QStringLiteral("screenHeight"), height},
            {QStringLiteral("deviceScaleFactor"), device.scale},
            {QStringLiteral("mobile"), true},
            {QStringLiteral("screenOrientation"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("portraitPrimary")},
                         {QStringLiteral("angle"), 0}}}};
}

} // namespace

ChromiumWebView::ChromiumWebView(DevToolsClient &client)
    : client_(client), accessList_(ContainerConfiguration::shared().allowedHosts()), item_(new QQuickItem) {
    loadTimeout_.setSingleShot(true);
    loadTimeout_.setInterval(loadTimeoutMs);
    connect(&loadTimeout_, &QTimer::timeout, this, [this] {
        command(QStringLiteral("Page.stopLoading"));
        finishLoad(false, QStringLiteral("The request timed out."));
    });
    connect(&client_, &DevToolsClient::eventReceived, this, &ChromiumWebView::eventReceived);
    QPointer<ChromiumWebView> self(this);
    DevToolsClient *sharedClient = &client_;
    // Each page a window of its own: a tab behind another (the spare page's) is hidden, and its
    // animation frames never come.
    client_.send(
        QStringLiteral("Target.createTarget"),
        {{QStringLiteral("url"), QStringLiteral("about:blank")}, {QStringLiteral("newWindow"), true}}, {},
        [self, sharedClient](const QJsonObject &result, const QString &error) {
            const QString targetId = result.value(QStringLiteral("targetId")).toString();
            if (!self) {
                if (!targetId.isEmpty())
                    sharedClient->send(QStringLiteral("Target.closeTarget"),
                                       {{QStringLiteral("targetId"), targetId}});
                return;
            }
            if (!error.isEmpty() || targetId.isEmpty()) {
                self->finishLoad(false, QStringLiteral("No page could be made in Chromium: %1").arg(error));
                return;
            }
            self->attach(targetId);
        });
}

ChromiumWebView::~ChromiumWebView() {
    if (!targetId_.isEmpty())
        client_.send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), targetId_}});
    delete item_.data();
}

void ChromiumWebView::attach(const QString &targetId) {
    targetId_ = targetId;
    QPointer<ChromiumWebView> self(this);
    client_.send(QStringLiteral("Target.attachToTarget"),
                 {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}}, {},
                 [self](const QJsonObject &result, const QString &error) {
                     if (!self)
                         return;
                     self->sessionId_ = result.value(QStringLiteral("sessionId")).toString();
                     if (!error.isEmpty() || self->sessionId_.isEmpty()) {
                         self->finishLoad(false,
                                          QStringLiteral("The page could not be attached: %1").arg(error));
                         return;
                     }
                     self->setUpPage();
                 });
}

// The page's settings, each answered before anything else is sent: a navigation sent beside them
// may reach a new renderer before they do, and its document would run without the bridge.
void ChromiumWebView::setUpPage() {
    const std::vector<Queued> setUp = pageSetUp();
    settingsWaiting_ = int(setUp.size());
    QPointer<ChromiumWebView> self(this);
    for (const Queued &setting : setUp)
        client_.send(setting.method, setting.params, sessionId_,
                     [self](const QJsonObject &, const QString &) {
                         if (self && --self->settingsWaiting_ == 0)
                             self->sendQueued();
                     });
}

void ChromiumWebView::sendQueued() {
    for (Queued &queued : std::exchange(queued_, {}))
        client_.send(queued.method, queued.params, sessionId_, std::move(queued.reply));
}

void ChromiumWebView::command(const QString &method, const QJsonObject &params, DevToolsClient::Reply reply) {
    if (sessionId_.isEmpty() || settingsWaiting_ > 0) {
        queued_.push_back({method, params, std::move(reply)});
        return;
    }
    client_.send(method, params, sessionId_, std::move(reply));
}

// The binding and the bridge exist before the first document; the device is the simulated one.
std::vector<ChromiumWebView::Queued> ChromiumWebView::pageSetUp() {
    const QString origin = QStringLiteral("https://%1/*").arg(QLatin1String(WwwOrigin::httpsHost));
    std::vector<Queued> setUp{
        {QStringLiteral("Runtime.addBinding"),
         {{QStringLiteral("name"), QString::fromLatin1(bindingName)}},
         {}},
        {QStringLiteral("Page.enable"), {}, {}},
        {QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
         {{QStringLiteral("source"), bridgeScript()}},
         {}},
        {QStringLiteral("Runtime.enable"), {}, {}},
        {QStringLiteral("Inspector.enable"), {}, {}},
        {QStringLiteral("Fetch.enable"),
         {{QStringLiteral("patterns"),
           QJsonArray{QJsonObject{{QStringLiteral("urlPattern"), origin}},
                      QJsonObject{{QStringLiteral("urlPattern"), QStringLiteral("*")},
                                  {QStringLiteral("resourceType"), QStringLiteral("Document")}},
                      scriptCalls(QStringLiteral("XHR")), scriptCalls(QStringLiteral("Fetch")),
                      scriptCalls(QStringLiteral("Ping"))}}},
         {}},
        {QStringLiteral("Emulation.setDeviceMetricsOverride"), deviceMetrics(), {}},
        {QStringLiteral("Emulation.setTouchEmulationEnabled"),
         {{QStringLiteral("enabled"), true}, {QStringLiteral("maxTouchPoints"), 5}},
         {}},
    };
    const DeviceProfile &device = DeviceProfile::current();
    if (const auto agent = HttpStandardHeaders::userAgent(HttpApplicationIdentity::current(), device))
        setUp.push_back({QStringLiteral("Emulation.setUserAgentOverride"),
                         {{QStringLiteral("userAgent"), *agent}, {QStringLiteral("platform"), device.model}},
                         {}});
    return setUp;
}

void ChromiumWebView::load(const QUrl &url) {
    navigate(WwwOrigin::asHttps(url));
}

void ChromiumWebView::loadHtml(const QString &html, const QUrl &baseUrl) {
    if (baseUrl.isEmpty()) {
        navigate(QUrl(QStringLiteral("data:text/html;charset=utf-8;base64,") +
                      QString::fromLatin1(html.toUtf8().toBase64())));
        return;
    }
    const QUrl location = WwwOrigin::asHttps(baseUrl);
    htmlAt_.insert(location, html);
    navigate(location);
}

void ChromiumWebView::navigate(const QUrl &url) {
    url_ = url;
    const int navigation = ++navigation_;
    loading_ = reportsLoads();
    if (loading_)
        loadTimeout_.start();
    QPointer<ChromiumWebView> self(this);
    command(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}},
            [self, navigation](const QJsonObject &result, const QString &error) {
                if (!self || navigation != self->navigation_)
                    return;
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

bool ChromiumWebView::goBackInHistory() {
    if (previousEntryId_ < 0)
        return false;
    command(QStringLiteral("Page.navigateToHistoryEntry"), {{QStringLiteral("entryId"), previousEntryId_}});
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
                const bool failed = !error.isEmpty() || result.contains(QStringLiteral("exceptionDetails"));
                callback(failed ? QVariant()
                                : result.value(QStringLiteral("result"))
                                      .toObject()
                                      .value(QStringLiteral("value"))
                                      .toVariant());
            });
}

void ChromiumWebView::deliverResults(const QString &results) {
    command(
        QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"), QStringLiteral("window.%1 && window.%1(%2)")
                                            .arg(QLatin1String(deliverFunction), scriptString(results))}});
}

void ChromiumWebView::eventReceived(const QString &sessionId, const QString &method,
                                    const QJsonObject &params) {
    if (sessionId.isEmpty() || sessionId != sessionId_)
        return;
    if (method == QLatin1String("Fetch.requestPaused"))
        requestPaused(params);
    else if (method == QLatin1String("Runtime.bindingCalled"))
        bindingCalled(params);
    else if (method == QLatin1String("Runtime.consoleAPICalled"))
        consoleCalled(params);
    else if (method == QLatin1String("Runtime.exceptionThrown"))
        exceptionThrown(params.value(QStringLiteral("exceptionDetails")).toObject());
    else if (method == QLatin1String("Runtime.executionContextCreated"))
        contextCreated(params.value(QStringLiteral("context")).toObject());
    else if (method == QLatin1String("Runtime.executionContextDestroyed"))
        mainContexts_.remove(params.value(QStringLiteral("executionContextId")).toInt());
    else if (method == QLatin1String("Runtime.executionContextsCleared"))
        mainContexts_.clear();
    else if (method == QLatin1String("Page.frameNavigated"))
        frameNavigated(params.value(QStringLiteral("frame")).toObject());
    else if (method == QLatin1String("Page.navigatedWithinDocument") &&
             params.value(QStringLiteral("frameId")).toString() == targetId_)
        url_ = QUrl(params.value(QStringLiteral("url")).toString());
    else if (method == QLatin1String("Page.loadEventFired"))
        loadEventFired();
    else if (method == QLatin1String("Inspector.targetCrashed")) {
        loadTimeout_.stop();
        loading_ = false;
        emit renderProcessTerminated(rendererCrashed, 0);
    }
}

// Every request of the application's origin, every document and every script's call: the navigation
// rules decide the page's documents, the origin's files come from www/, the access list decides the
// calls; the rest goes on to the network.
void ChromiumWebView::requestPaused(const QJsonObject &params) {
    const QString requestId = params.value(QStringLiteral("requestId")).toString();
    const QUrl url(
        params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString());
    const QString type = params.value(QStringLiteral("resourceType")).toString();
    const bool pageDocument =
        type == QLatin1String("Document") && params.value(QStringLiteral("frameId")).toString() == targetId_;
    if (pageDocument) {
        if (const auto html = htmlAt_.constFind(url); html != htmlAt_.constEnd()) {
            const QByteArray body = html->toUtf8();
            htmlAt_.erase(html);
            fulfill(requestId, 200, QByteArrayLiteral("text/html"), body);
            return;
        }
        if (!allowsNavigation(url)) {
            command(QStringLiteral("Fetch.failRequest"),
                    {{QStringLiteral("requestId"), requestId},
                     {QStringLiteral("errorReason"), QStringLiteral("BlockedByClient")}});
            return;
        }
    }
    if (WwwOrigin::contains(url)) {
        serveFile(requestId, url, type);
        return;
    }
    if (isScriptCall(type) && RemoteRequestFilter::refusesScriptCall(accessList_, url)) {
        command(QStringLiteral("Fetch.failRequest"),
                {{QStringLiteral("requestId"), requestId},
                 {QStringLiteral("errorReason"), QStringLiteral("BlockedByClient")}});
        return;
    }
    command(QStringLiteral("Fetch.continueRequest"), {{QStringLiteral("requestId"), requestId}});
}

void ChromiumWebView::serveFile(const QString &requestId, const QUrl &url, const QString &resourceType) {
    const WwwFile answer = WwwFile::resolve(url, ApplicationFolders::wwwDir());
    QFile file(answer.path);
    if (answer.outcome == WwwFile::Outcome::Found && file.open(QIODevice::ReadOnly)) {
        fulfill(requestId, 200, answer.mimeType, file.readAll());
        return;
    }
    const bool document = resourceType == QLatin1String("Document");
    if (answer.outcome == WwwFile::Outcome::Missing && !document) {
        // The browser's own look for an icon is no request of the page's.
        if (resourceType != QLatin1String("Other"))
            RemoteRequestFilter::logMissingFile(resourceName(resourceType), url_,
                                                QUrl::fromLocalFile(answer.path));
        fulfill(requestId, 404, QByteArrayLiteral("text/plain"), QByteArray());
        return;
    }
    const bool missing = answer.outcome == WwwFile::Outcome::Missing;
    command(QStringLiteral("Fetch.failRequest"),
            {{QStringLiteral("requestId"), requestId},
             {QStringLiteral("errorReason"),
              missing ? QStringLiteral("FileNotFound") : QStringLiteral("AccessDenied")}});
}

void ChromiumWebView::fulfill(const QString &requestId, int status, const QByteArray &mimeType,
                              const QByteArray &body) {
    const QJsonArray headers{QJsonObject{{QStringLiteral("name"), QStringLiteral("Content-Type")},
                                         {QStringLiteral("value"), QString::fromLatin1(mimeType)}},
                             // Files are read anew on each request, as the other engine's scheme reads them.
                             QJsonObject{{QStringLiteral("name"), QStringLiteral("Cache-Control")},
                                         {QStringLiteral("value"), QStringLiteral("no-store")}}};
    command(QStringLiteral("Fetch.fulfillRequest"),
            {{QStringLiteral("requestId"), requestId},
             {QStringLiteral("responseCode"), status},
             {QStringLiteral("responseHeaders"), headers},
             {QStringLiteral("body"), QString::fromLatin1(body.toBase64())}});
}

void ChromiumWebView::contextCreated(const QJsonObject &context) {
    const QJsonObject aux = context.value(QStringLiteral("auxData")).toObject();
    if (aux.value(QStringLiteral("isDefault")).toBool() &&
        aux.value(QStringLiteral("frameId")).toString() == targetId_)
        mainContexts_.insert(context.value(QStringLiteral("id")).toInt());
}

// A batch from the page's own main-frame document; sub-frames and other worlds are not heard.
void ChromiumWebView::bindingCalled(const QJsonObject &params) {
    const int context = params.value(QStringLiteral("executionContextId")).toInt();
    if (params.value(QStringLiteral("name")).toString() != QLatin1String(bindingName) ||
        !mainContexts_.contains(context))
        return;
    const QString reply = handleBatch(params.value(QStringLiteral("payload")).toString());
    if (reply.isEmpty())
        return;
    command(QStringLiteral("Runtime.evaluate"),
            {{QStringLiteral("expression"), QStringLiteral("window.%1 && window.%1(%2)")
                                                .arg(QLatin1String(deliverFunction), scriptString(reply))},
             {QStringLiteral("contextId"), context}});
}

void ChromiumWebView::consoleCalled(const QJsonObject &params) {
    QStringList parts;
    for (const QJsonValue &argument : params.value(QStringLiteral("args")).toArray())
        parts << argumentText(argument.toObject());
    const QJsonObject frame = params.value(QStringLiteral("stackTrace"))
                                  .toObject()
                                  .value(QStringLiteral("callFrames"))
                                  .toArray()
                                  .at(0)
                                  .toObject();
    emit consoleMessage(consoleLevel(params.value(QStringLiteral("type")).toString()),
                        parts.join(QLatin1Char(' ')), frame.value(QStringLiteral("lineNumber")).toInt() + 1,
                        frame.value(QStringLiteral("url")).toString());
}

// "Uncaught Error: text", as the other engine words it.
void ChromiumWebView::exceptionThrown(const QJsonObject &details) {
    QString message = details.value(QStringLiteral("text")).toString();
    const QString description =
        details.value(QStringLiteral("exception")).toObject().value(QStringLiteral("description")).toString();
    if (!description.isEmpty())
        message += QLatin1Char(' ') + description.section(QLatin1Char('\n'), 0, 0);
    emit consoleMessage(ErrorLevel, message, details.value(QStringLiteral("lineNumber")).toInt() + 1,
                        details.value(QStringLiteral("url")).toString());
}

void ChromiumWebView::frameNavigated(const QJsonObject &frame) {
    if (frame.contains(QStringLiteral("parentId")) ||
        frame.value(QStringLiteral("id")).toString() != targetId_)
        return;
    const QString unreachable = frame.value(QStringLiteral("unreachableUrl")).toString();
    if (!unreachable.isEmpty()) {
        url_ = QUrl(unreachable);
        finishLoad(false, QStringLiteral("The page could not be loaded."));
        return;
    }
    url_ = QUrl(frame.value(QStringLiteral("url")).toString() +
                frame.value(QStringLiteral("urlFragment")).toString());
    if (!reportsLoads())
        return;
    if (!loading_) {
        loading_ = true;
        loadTimeout_.start();
    }
    emit loadStarted(url_);
}

void ChromiumWebView::loadEventFired() {
    if (loading_)
        finishLoad(true, QString());
    readHistory();
}

void ChromiumWebView::finishLoad(bool ok, const QString &errorText) {
    if (!loading_)
        return;
    loading_ = false;
    loadTimeout_.stop();
    emit loadFinished(url_, ok, errorText);
}

// The entry that going back returns to; none when it is the blank page the view started on.
void ChromiumWebView::readHistory() {
    QPointer<ChromiumWebView> self(this);
    command(QStringLiteral("Page.getNavigationHistory"), {},
            [self](const QJsonObject &result, const QString &) {
                if (!self)
                    return;
                const int current = result.value(QStringLiteral("currentIndex")).toInt();
                const QJsonObject previous =
                    result.value(QStringLiteral("entries")).toArray().at(current - 1).toObject();
                const bool blank =
                    previous.isEmpty() ||
                    QUrl(previous.value(QStringLiteral("url")).toString()).scheme() == QLatin1String("about");
                self->previousEntryId_ = blank ? -1 : previous.value(QStringLiteral("id")).toInt(-1);
            });
}

// The blank document a view starts on is no page of the application's: its loads are not told.
bool ChromiumWebView::reportsLoads() const {
    return url_.scheme() != QLatin1String("about");
}
