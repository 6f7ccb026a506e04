#include "plugins/page/CDVPage.h"

#include "core/JsonText.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/WwwOrigin.h"
#include "platform/storage/ApplicationFolders.h"

namespace {

const bool registered =
    PluginRegistry::add<CDVPage>(QStringLiteral("Page"), {{"loadUrl", &CDVPage::loadUrl},
                                                          {"back", &CDVPage::back},
                                                          {"refresh", &CDVPage::refresh},
                                                          {"getPageParams", &CDVPage::getPageParams},
                                                          {"getCurrentUri", &CDVPage::getCurrentUri}});

// A JSON null stands for no value, as a missing entry does.
std::optional<QVariant> presentValue(const QVariantMap &map, const QString &key) {
    // A missing key gives an invalid variant and a JSON null a null one; both become nullopt, so
    // the record does not have to tell them apart.
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value;
}

} // namespace

void CDVPage::loadUrl(const PluginCommand &command) {
    // The page is not told of a refusal; the log line is the only trace.
    const Argument<QVariantMap> arguments = command.map(0);
    if (!arguments) {
        Log::write(QStringLiteral("CDVPage loadUrl: argument 0 must be a map with \"url\"; no page opened."));
        return;
    }
    LumoCoreViewController *core = lumoCoreVC();
    if (!core) {
        Log::write(QStringLiteral("CDVPage loadUrl: this page is in no page controller; no page opened."));
        return;
    }
    const QString url = arguments->value(QStringLiteral("url")).toString();
    QString slideType = arguments->value(QStringLiteral("slideType")).toString();
    // A missing and an empty slide type both become "left".
    if (slideType.isEmpty())
        slideType = defaultSlideType;

    // The start page and splash setting are put in place before push() hands the page over, so the
    // controller receives it fully set up.
    auto page = LumoViewController::create();
    page->setShowsSplashScreen(false);
    page->setStartPage(url);
    auto record = std::make_shared<PageInfo>();
    record->appId = openedPageAppId;
    record->url = url;
    record->slideDir = slideType;
    record->params = presentValue(*arguments, QStringLiteral("params"));
    // The record shares ownership of the page, which therefore outlives this function for as long
    // as the record does.
    record->vc = page;
    core->push(record);
}

void CDVPage::back(const PluginCommand &command) {
    const Argument<QString> script = command.text(0);
    // Separates an explicit null, which means going back without a script, from a missing
    // argument, which is refused like any other kind.
    const bool isNull = command.hasArgument(0) && command.argument(0).isNull();
    if (!script && !isNull) {
        Log::write(QStringLiteral("CDVPage back: argument 0 must be a script text or null; the page stays."));
        return;
    }
    if (LumoCoreViewController *core = lumoCoreVC()) {
        core->pop(script.optional());
        return;
    }
    // Reached only with a valid argument; the script is dropped here, as there is no controller to
    // take it.
    leaveOutsidePageController();
}

void CDVPage::leaveOutsidePageController() {
    LumoViewController *page = lumoViewController();
    if (!page)
        return;
    // The page is identified by its address in hexadecimal together with its start page, which
    // tells apart two pages opened from the same location.
    Log::print(QStringLiteral("CDVPage back: page %@ (start page %@) is in no page controller"),
               {QStringLiteral("0x%1").arg(quintptr(page), 0, 16), page->startPage()});
    // Without a navigation controller nothing is dismissed, and the log line is the only effect.
    if (NavigationController *holder = page->navigationController())
        holder->dismissViewController(true);
}

void CDVPage::refresh(const PluginCommand &) {
    if (WebView *view = webView())
        view->reload();
}

void CDVPage::getPageParams(const PluginCommand &command) {
    LumoCoreViewController *core = lumoCoreVC();
    const std::optional<QVariant> params = core ? core->getCurrentParams() : std::nullopt;
    // The answer stays "{}" when there is no page controller, no parameters, a null value or a
    // value that cannot be written as JSON, so a page can parse it without a special case.
    QString text = QStringLiteral("{}");
    if (params && params->isValid() && !params->isNull())
        text = JsonText::write(*params).value_or(text);
    succeed(command, text);
}

void CDVPage::getCurrentUri(const PluginCommand &command) {
    WebView *view = webView();
    if (!view) {
        succeed(command, QString());
        return;
    }
    const QUrl url = view->url();
    const QString www = ApplicationFolders::wwwDir();
    if (!location_ || location_->url != url || location_->wwwDir != www) {
        location_ = Location{url, www, WwwOrigin::fileLocation(url, www).toString(QUrl::FullyEncoded)};
        connect(view, &WebView::loadStarted, this, &CDVPage::forgetLocation, Qt::UniqueConnection);
    }
    succeed(command, location_->text);
}

void CDVPage::forgetLocation() {
    location_.reset();
}
