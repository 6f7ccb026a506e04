/*
 * Turns a screen point into the locator or selector that a recording would use. The screen is read
 * afresh for each question and NativeLocator picks the element under the point; a native element
 * is answered at once, while a web page is asked through the recorder script and answers in a
 * callback. Both ways end in the same Answer, called with nothing when no element is found.
 */
#include "app/recorder/LocatorFinder.h"

#include "app/AppDelegate.h"
#include "app/recorder/NativeLocator.h"
#include "app/recorder/PageLocator.h"
#include "core/DocumentScripts.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/WebView.h"
#include "platform/chromium/ChromiumBrowser.h"
#include "platform/storage/BuiltInText.h"
#include "platform/views/DeviceScreen.h"

#include <QJsonDocument>
#include <QQuickWindow>
#include <QWebEngineScript>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

namespace {

// A missing member reads as 0, so a page that reports no rectangle yields an empty one at the
// origin.
QRectF rectFrom(const QJsonObject &object) {
    return {object.value(QStringLiteral("x")).toDouble(), object.value(QStringLiteral("y")).toDouble(),
            object.value(QStringLiteral("width")).toDouble(),
            object.value(QStringLiteral("height")).toDouble()};
}

// An item counts as within itself, and a null item is within nothing.
bool isWithin(const QQuickItem *item, const QQuickItem *ancestor) {
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

} // namespace

// The delegate must exist and have its window here; only later uses allow for it having gone.
LocatorFinder::LocatorFinder(AppDelegate *delegate)
    : delegate_(delegate), reader_(delegate->window()->screenItem()) {}

const QString &LocatorFinder::pageScript() {
    static const QString script = BuiltInText::read(QStringLiteral(":/lumo/app/recorder/js/recorder.js"));
    return script;
}

void LocatorFinder::installInPages() {
    // Decided by whether a browser has been adopted, so this must be called after main() has done
    // that.
    if (ChromiumBrowser::shared()) {
        DocumentScripts::add(pageScript());
        return;
    }
    QWebEngineScript script;
    script.setName(QStringLiteral("lumo-recorder"));
    script.setSourceCode(pageScript());
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    // The script collection is reached by property name and meta-call, so a mismatch shows only at
    // run time, as the log line below.
    QObject *scripts = QQuickWebEngineProfile::defaultProfile()->property("userScripts").value<QObject *>();
    if (!scripts || !QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script)))
        Log::write(QStringLiteral("The recorder could not put its script into the pages."));
}

void LocatorFinder::find(const QPointF &screenPoint, Answer answer) {
    const QList<ScreenElement> screen = reader_.read();
    const ScreenElement *element = NativeLocator::at(screen, screenPoint);
    if (!element) {
        answer(std::nullopt);
        return;
    }
    // A page whose view cannot be found falls through and is named like a native element.
    if (element->role == ElementRole::WebPage) {
        if (WebView *view = webViewOf(element->item)) {
            findInPage(view, element->rect, screenPoint, std::move(answer));
            return;
        }
    }
    FoundLocator found;
    found.locator = NativeLocator::forTap(screen, *element, screenPoint);
    found.text = element->text.isEmpty() ? element->value : element->text;
    found.rect = element->rect;
    answer(found);
}

WebView *LocatorFinder::webViewOf(const QQuickItem *item) const {
    LumoCoreViewController *controller = delegate_ ? delegate_->pageController() : nullptr;
    if (!controller || !item)
        return nullptr;
    for (const PageInfoPtr &page : controller->pageStack()) {
        WebView *view = page->vc ? page->vc->webView() : nullptr;
        // Checked both ways round, since the item on the screen's list may lie inside the view's
        // item or enclose it.
        if (view && view->item() && (isWithin(item, view->item()) || isWithin(view->item(), item)))
            return view;
    }
    return nullptr;
}

void LocatorFinder::findInPage(WebView *view, const QRectF &viewRect, const QPointF &screenPoint,
                               Answer answer) {
    // The page counts from its own corner: with the view at (0, 64), screen point (100, 264)
    // becomes (100, 200). The answer's rectangle is moved back by the same offset.
    const QPointF inView = screenPoint - viewRect.topLeft();
    // The whole script is sent along, so describe() exists even in pages where it was not
    // installed. The arg() calls bind to the short literal only, leaving any percent signs in the
    // script untouched.
    const QString script =
        pageScript() + QStringLiteral("\n;JSON.stringify(window.lumoRecorder.describe(%1, %2));")
                           .arg(inView.x())
                           .arg(inView.y());
    view->evaluateScript(
        script, [answer = std::move(answer), origin = viewRect.topLeft()](const QVariant &result) {
            const QJsonObject described = QJsonDocument::fromJson(result.toString().toUtf8()).object();
            if (described.isEmpty()) {
                answer(std::nullopt);
                return;
            }
            const QJsonObject element = described.value(QStringLiteral("element")).toObject();
            const QJsonObject acted = described.value(QStringLiteral("acted")).toObject();
            FoundLocator found;
            found.inPage = true;
            // The element a click acts on can differ from the one under the point, so each gets
            // its own selector; the text comes from the latter, the rectangle from the former.
            found.selector = PageLocator::choose(PageTarget::fromJson(acted));
            found.checkSelector = PageLocator::choose(PageTarget::fromJson(element));
            found.text = element.value(QStringLiteral("text")).toString();
            found.rect = rectFrom(acted.value(QStringLiteral("rect")).toObject()).translated(origin);
            answer(found);
        });
}
