#include "plugins/scanners/ScannerPlugin.h"

#include "platform/camera/CameraScreen.h"
#include "plugins/scanners/ScanViewController.h"

namespace {

const bool registered =
    PluginRegistry::add<ScannerPlugin>(QStringLiteral("Scanner"), {{"scan", &ScannerPlugin::scan}});

} // namespace

void ScannerPlugin::scan(const PluginCommand &command) {
    if (const std::optional<QString> unavailable = CameraScreen::whyScanningIsUnavailable()) {
        fail(command, *unavailable);
        return;
    }
    auto view =
        ScanViewController::create([self = std::static_pointer_cast<ScannerPlugin>(shared_from_this()),
                                    command](const QString &text) { self->succeed(command, text); });
    if (ViewController *from = presenter())
        from->presentViewController(view, true);
}
