#include "plugins/scanners/ScannerPlugin.h"

#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "platform/camera/CameraSource.h"
#include "plugins/scanners/ScanViewController.h"

LUMO_REGISTER_PLUGIN(ScannerPlugin)

void ScannerPlugin::scan(const PluginCommand &command) {
    if (!CameraSource::shared().isAvailable()) {
        sendResult(PluginResult::withStatus(PluginResult::ERROR, CameraSource::unavailableText),
                   command.callbackId);
        return;
    }
    auto view = ScanViewController::create(
        [self = shared_from_this(), callbackId = command.callbackId](const QString &text) {
            self->sendResult(PluginResult::withStatus(PluginResult::OK, text), callbackId);
        });
    // A page outside the page controller presents the view itself.
    ViewController *presenter = lumoCoreVC();
    if (!presenter)
        presenter = lumoViewController();
    if (presenter)
        presenter->presentViewController(view, true);
}
