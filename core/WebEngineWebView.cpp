#include "core/WebEngineWebView.h"

#include "core/BridgeEndpoint.h"
#include "core/Log.h"
#include "core/PageDialog.h"
#include "core/RemoteRequestFilter.h"
#include "core/WwwSchemeHandler.h"
#include "platform/device/DeviceProfile.h"
#include "platform/http/HttpApplicationIdentity.h"
#include "platform/http/HttpStandardHeaders.h"
#include "platform/storage/BuiltInText.h"
#include "platform/views/DeviceScreen.h"
#include "platform/views/QuickEngine.h"

#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <QAbstractItemModel>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QWebEngineLoadingInfo>

#include <utility>

namespace {

// QtWebEngine's loading statuses, in the order of QWebEngineLoadingInfo::LoadStatus.
enum LoadStatus { LoadStarted = 0, LoadStopped = 1, LoadSucceeded = 2, LoadFailed = 3 };

// Receives the result of one script run and hands it to a C++ callback.
class ScriptResultReceiver : public QObject {
    Q_OBJECT
public:
    ScriptResultReceiver(WebView::ScriptCallback callback, QObject *parent)
        : QObject(parent), callback_(std::move(callback)) {}
    Q_INVOKABLE void receive(const QVariant &result) {
        callback_(result);
        deleteLater();
    }

private:
    WebView::ScriptCallback callback_;
};

// Pages send the user agent the native HTTP client sends.
void useDeviceUserAgent() {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (const auto agent =
            HttpStandardHeaders::userAgent(HttpApplicationIdentity::current(), DeviceProfile::current()))
        QQuickWebEngineProfile::defaultProfile()->setHttpUserAgent(*agent);
}

struct ScreenState {
    QSizeF size;
    int angle = 0;
};

ScreenState screenState() {
    if (const DeviceScreen *screen = DeviceScreen::main())
        return {screen->screenSize(), screen->isLandscape() ? 90 : 0};
    return {DeviceProfile::current().screenSize, 0};
}

} // namespace

QString WebEngineWebView::deviceScript() {
    static const QString script = BuiltInText::read(QStringLiteral(":/lumo/core/js/device.js"));
    const ScreenState state = screenState();
    // navigator.platform names the model, as the user agent does.
    const QString platform = QString::fromUtf8(QJsonDocument(QJsonArray{DeviceProfile::current().model})
                                                   .toJson(QJsonDocument::Compact)
                                                   .chopped(1)
                                                   .mid(1));
    const QString device =
        QStringLiteral("{width: %1, height: %2, ratio: %3, touchPoints: 5, angle: %4, platform: %5, "
                       "layoutWidthWithoutViewport: %6}")
            .arg(state.size.width())
            .arg(state.size.height())
            .arg(DeviceProfile::current().scale)
            .arg(state.angle)
            .arg(platform)
            .arg(layoutWidthWithoutViewport);
    return QString(script).replace(QStringLiteral("DEVICE;"), device + QLatin1Char(';'));
}

const QString &WebEngineWebView::bridgeScript() {
    static const QString script = BuiltInText::read(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                                  QStringLiteral("\n") +
                                  BuiltInText::read(QStringLiteral(":/lumo/core/js/bridge.js"));
    return script;
}

WebEngineWebView::WebEngineWebView()
    : endpoint_(new BridgeEndpoint([this](const QString &batch) { return handleBatch(batch); }, this)) {
    RemoteRequestFilter::install();
    WwwSchemeHandler::install();
    useDeviceUserAgent();
    item_ = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/core/qml/PageWebView.qml")), nullptr,
                                {{QStringLiteral("host"), QVariant::fromValue<QObject *>(this)},
                                 {QStringLiteral("endpoint"), QVariant::fromValue<QObject *>(endpoint_)},
                                 {QStringLiteral("bridgeScript"), bridgeScript()},
                                 {QStringLiteral("deviceScript"), deviceScript()}});
    if (DeviceScreen *screen = DeviceScreen::main())
        connect(screen, &DeviceScreen::orientationChanged, this, &WebEngineWebView::screenTurned);
    loadTimeout_.setSingleShot(true);
    loadTimeout_.setInterval(loadTimeoutMs);
    connect(&loadTimeout_, &QTimer::timeout, this, &WebEngineWebView::loadTimedOut);
}

WebEngineWebView::~WebEngineWebView() {
    delete item_.data();
}

void WebEngineWebView::load(const QUrl &url) {
    if (!item_)
        return;
    startTimeout();
    const bool blank = url.scheme() == QLatin1String("about");
    if (!blank && waitsForBlankPage([this, url] { load(url); }))
        return;
    blankLoading_ = blank;
    item_->setProperty("url", url);
}

void WebEngineWebView::loadHtml(const QString &html, const QUrl &baseUrl) {
    if (waitsForBlankPage([this, html, baseUrl] { loadHtml(html, baseUrl); }))
        return;
    if (item_)
        QMetaObject::invokeMethod(item_, "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, baseUrl));
}

void WebEngineWebView::reload() {
    if (!item_)
        return;
    QMetaObject::invokeMethod(item_, "reload");
    startTimeout();
}

QUrl WebEngineWebView::url() const {
    return item_ ? item_->property("url").toUrl() : QUrl();
}

QString WebEngineWebView::title() const {
    return item_ ? item_->property("title").toString() : QString();
}

// A load set going has not begun until the engine says so: its progress is not yet 100.
WebView::LoadState WebEngineWebView::loadState() const {
    if (!item_)
        return LoadState::NoDocument;
    if (item_->property("loading").toBool())
        return LoadState::Loading;
    return item_->property("loadProgress").toInt() == 100 ? LoadState::Loaded : LoadState::NoDocument;
}

// The location the view would go back to, read from the view's history model; empty when none.
QUrl WebEngineWebView::previousLocation() const {
    auto *history = item_->property("history").value<QObject *>();
    auto *backItems = history ? history->property("backItems").value<QAbstractItemModel *>() : nullptr;
    if (!backItems || backItems->rowCount() == 0)
        return QUrl();
    const int urlRole = backItems->roleNames().key(QByteArrayLiteral("url"), -1);
    // The model lists the nearest entry first.
    return backItems->index(0, 0).data(urlRole).toUrl();
}

bool WebEngineWebView::goBackInHistory() {
    if (!item_ || !item_->property("canGoBack").toBool())
        return false;
    // A view taken from the pool keeps the blank placeholder it started on: that entry is not the
    // page's own history.
    if (previousLocation().scheme() == QLatin1String("about"))
        return false;
    QMetaObject::invokeMethod(item_, "goBack");
    return true;
}

void WebEngineWebView::evaluateScript(const QString &script, ScriptCallback callback) {
    if (!item_)
        return;
    if (!callback) {
        QMetaObject::invokeMethod(item_, "runJavaScript", Q_ARG(QString, script));
        return;
    }
    auto *receiver = new ScriptResultReceiver(std::move(callback), this);
    QJSValue function = QuickEngine::engine().newQObject(receiver).property(QStringLiteral("receive"));
    QMetaObject::invokeMethod(item_, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, function));
}

void WebEngineWebView::deliverResults(const QString &results) {
    emit endpoint_->resultsReady(results);
}

// The engine can start a blank page (a spare view's) after a page asked for later, and then drops
// the page: a page asked for meanwhile is shown once the blank one has loaded.
bool WebEngineWebView::waitsForBlankPage(std::function<void()> showPage) {
    if (!blankLoading_)
        return false;
    pageAfterBlank_ = std::move(showPage);
    return true;
}

// True when the load reported is the blank page that a page waited for (its owner never hears of it).
bool WebEngineWebView::blankPageFinished(int status, const QUrl &url) {
    if (!blankLoading_ || url.scheme() != QLatin1String("about"))
        return false;
    const bool pageWaits = bool(pageAfterBlank_);
    if (status != LoadStarted) {
        blankLoading_ = false;
        if (pageWaits)
            std::exchange(pageAfterBlank_, nullptr)();
    }
    return pageWaits;
}

// An HTTP error's text is the engine's error page template; its status says what happened.
void WebEngineWebView::reportLoading(int status, const QUrl &url, const QString &errorText, int errorDomain,
                                     int errorCode) {
    if (blankPageFinished(status, url))
        return;
    switch (status) {
    case LoadStarted:
        // A dialog of the document that goes has no page to answer.
        if (AlertView *dialog = dialog_.data())
            dialog->dismiss();
        emit loadStarted(url);
        break;
    case LoadSucceeded:
        loadTimeout_.stop();
        fitLayoutWidth();
        // The engine's own blank pages (a spare view's) get no bridge anyway.
        if (rendererEnded_ && url.scheme() != QLatin1String("about"))
            addMissingScripts();
        emit loadFinished(url, true, QString());
        break;
    case LoadFailed:
    case LoadStopped:
        loadTimeout_.stop();
        emit loadFinished(url, false,
                          errorDomain == QWebEngineLoadingInfo::HttpStatusCodeDomain
                              ? QStringLiteral("HTTP status %1").arg(errorCode)
                              : errorText);
        break;
    default:
        break;
    }
}

void WebEngineWebView::reportConsoleMessage(int level, const QString &message, int lineNumber,
                                            const QString &sourceId) {
    emit consoleMessage(level, message, lineNumber, sourceId);
}

void WebEngineWebView::reportRenderProcessTerminated(int status, int exitCode) {
    loadTimeout_.stop();
    rendererEnded_ = true;
    emit renderProcessTerminated(status, exitCode);
}

void WebEngineWebView::showDialog(const QString &kind, const QUrl &page, const QString &message,
                                  const QString &defaultText) {
    const PageDialog::Kind shown = kind == QLatin1String("prompt")    ? PageDialog::Kind::Prompt
                                   : kind == QLatin1String("confirm") ? PageDialog::Kind::Confirm
                                                                      : PageDialog::Kind::Alert;
    const QPointer<QQuickItem> item = item_;
    const auto answer = [item](bool accepted, const QString &text) {
        if (item)
            QMetaObject::invokeMethod(item, "answerDialog", Q_ARG(QVariant, accepted), Q_ARG(QVariant, text));
    };
    dialog_ = PageDialog::show(item_, shown, page, message, defaultText, answer);
    if (!dialog_)
        answer(false, QString());
}

// Pages loaded from now on see the new screen; the current one hears orientationchange.
void WebEngineWebView::screenTurned() {
    if (!item_)
        return;
    fitLayoutWidth();
    item_->setProperty("deviceScript", deviceScript());
    const ScreenState state = screenState();
    evaluateScript(QStringLiteral("window.__lumoDevice && window.__lumoDevice.turn(%1, %2, %3, %4, %5);")
                       .arg(state.size.width())
                       .arg(state.size.height())
                       .arg(state.angle)
                       .arg(pointSize().width())
                       .arg(pointSize().height()));
}

// A page without <meta name="viewport"> is laid out 980 points wide and shown whole, as a phone's
// engine shows it: the view's zoom makes its width 980 of the page's CSS pixels.
void WebEngineWebView::fitLayoutWidth() {
    // The engine's own blank pages (a spare view waiting for its page) keep the view as it is.
    if (url().scheme() == QLatin1String("about"))
        return;
    QPointer<WebEngineWebView> self(this);
    evaluateScript(
        QStringLiteral("!document.querySelector('meta[name=\"viewport\"]')"), [self](const QVariant &noMeta) {
            if (!self || !self->item_)
                return;
            const qreal width = self->pointSize().width();
            self->item_->setProperty("pageZoom",
                                     noMeta.toBool() && width > 0 ? width / layoutWidthWithoutViewport : 1.0);
        });
}

// Once a view's renderer has ended, the engine at times shows the view's later documents without
// the scripts injected at their creation: a document loaded without the bridge gets the device and
// bridge scripts then.
void WebEngineWebView::addMissingScripts() {
    QPointer<WebEngineWebView> self(this);
    evaluateScript(
        QStringLiteral("!window.lumo && location.protocol !== 'about:'"), [self](const QVariant &missing) {
            if (!self || !missing.toBool())
                return;
            Log::print(
                QStringLiteral("The bridge of page '%@' came only once it had loaded (its view's renderer "
                               "had ended before)."),
                {self->url().toString()});
            self->evaluateScript(deviceScript() + QLatin1Char('\n') + bridgeScript());
        });
}

// The view's size on the simulated screen, in points: the area it covers (the view itself is laid out
// at the window's zoom and scaled back).
QSizeF WebEngineWebView::pointSize() const {
    const auto *area = item_->property("area").value<QQuickItem *>();
    return area ? area->size() : item_->size();
}

void WebEngineWebView::startTimeout() {
    loadTimeout_.start();
}

void WebEngineWebView::loadTimedOut() {
    if (item_)
        QMetaObject::invokeMethod(item_, "stop");
    emit loadFinished(url(), false, QStringLiteral("The request timed out."));
}

#include "WebEngineWebView.moc"
