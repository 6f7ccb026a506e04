/*
 * Lists the DevTools commands that ready a page's session, each as a method with its parameters.
 * The whole list joins the bindings, the scripts run at a document's creation, the event domains
 * and request interception, then appends the emulation part. That part is also built alone, so
 * that ChromiumWebView can send it again without adding the scripts a second time.
 */
#include "core/ChromiumPageSettings.h"

#include "core/ChromiumCookieSync.h"
#include "core/ChromiumDeviceMetrics.h"
#include "core/ChromiumNewWindows.h"
#include "core/ChromiumPageSurface.h"
#include "core/ChromiumPageTitle.h"
#include "core/ChromiumRequestInterceptor.h"
#include "core/DocumentScripts.h"
#include "platform/device/DeviceProfile.h"
#include "platform/http/HttpApplicationIdentity.h"
#include "platform/http/HttpStandardHeaders.h"
#include "platform/storage/BuiltInText.h"

namespace {

// Read at the first call and kept for the life of the process, so the returned reference stays
// valid and later pages cost no read.
const QString &bridgeScript() {
    static const QString script = BuiltInText::read(QStringLiteral(":/lumo/core/js/bridge.js"));
    return script;
}

ChromiumPageSettings::Setting documentScript(const QString &source) {
    return {QStringLiteral("Page.addScriptToEvaluateOnNewDocument"), {{QStringLiteral("source"), source}}};
}

} // namespace

// Each binding stands ahead of the script listed for it, so the function the script calls is asked
// for before the script is. A new pair should keep that order.
std::vector<ChromiumPageSettings::Setting> ChromiumPageSettings::all() {
    std::vector<Setting> settings{
        {QStringLiteral("Runtime.addBinding"), {{QStringLiteral("name"), QString::fromLatin1(bindingName)}}},
        {QStringLiteral("Page.enable"), {}},
        documentScript(bridgeScript()),
        documentScript(ChromiumPageSurface::documentScript()),
        {QStringLiteral("Runtime.enable"), {}},
        // Cookies the page's responses and scripts set reach the native HTTP client.
        {QStringLiteral("Network.enable"), {}},
        {QStringLiteral("Runtime.addBinding"),
         {{QStringLiteral("name"), QString::fromLatin1(ChromiumCookieSync::bindingName)}}},
        documentScript(ChromiumCookieSync::pageScript()),
        {QStringLiteral("Inspector.enable"), {}},
        {QStringLiteral("Runtime.addBinding"),
         {{QStringLiteral("name"), QString::fromLatin1(ChromiumPageTitle::bindingName)}}},
        documentScript(ChromiumPageTitle::pageScript()),
        {QStringLiteral("Runtime.addBinding"),
         {{QStringLiteral("name"), QString::fromLatin1(ChromiumNewWindows::bindingName)}}},
        documentScript(ChromiumNewWindows::pageScript()),
        {QStringLiteral("Fetch.enable"), ChromiumRequestInterceptor::fetchSettings()},
    };
    for (const QString &script : DocumentScripts::all())
        settings.push_back(documentScript(script));
    // The returned vector lives until the loop ends and nobody else holds it, so its entries can
    // be moved out.
    for (Setting &setting : emulation())
        settings.push_back(std::move(setting));
    return settings;
}

// An empty size is given to forView because no view has been laid out yet; ChromiumPageSurface
// sends the metrics of the real size once its item is shown in a window.
std::vector<ChromiumPageSettings::Setting> ChromiumPageSettings::emulation() {
    std::vector<Setting> settings{
        {QStringLiteral("Emulation.setDeviceMetricsOverride"), ChromiumDeviceMetrics::forView({})},
        {QStringLiteral("Emulation.setTouchEmulationEnabled"),
         {{QStringLiteral("enabled"), true}, {QStringLiteral("maxTouchPoints"), 5}}},
        // Each page acts as the focused one, as the one page on a phone: its fields take keys.
        {QStringLiteral("Emulation.setFocusEmulationEnabled"), {{QStringLiteral("enabled"), true}}},
    };
    const DeviceProfile &device = DeviceProfile::current();
    // Without an agent text the override is left out whole, the platform with it, and the browser
    // keeps its own values.
    if (const auto agent = HttpStandardHeaders::userAgent(HttpApplicationIdentity::current(), device))
        settings.push_back(
            {QStringLiteral("Emulation.setUserAgentOverride"),
             {{QStringLiteral("userAgent"), *agent}, {QStringLiteral("platform"), device.model}}});
    return settings;
}
