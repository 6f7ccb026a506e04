#include "plugins/device/CDVRotation.h"

#include "core/Log.h"
#include "core/LumoCoreViewController.h"

#include <QMetaObject>

LUMO_REGISTER_PLUGIN(CDVRotation)

void CDVRotation::setRotation(const PluginCommand &command) {
    const std::optional<QString> orientation = command.textArgument(0);
    if (!orientation) {
        Log::write(QStringLiteral("setRotation: the orientation must be a text; nothing was done."));
        return;
    }
    const int number = *orientation == QLatin1String("portrait") ? portrait : landscape;
    LumoCoreViewController *controller = lumoCoreVC();
    // Looked up first: invoking an operation the controller lacks would warn.
    if (!controller || controller->metaObject()->indexOfMethod("setRotation(int)") < 0)
        return;
    QMetaObject::invokeMethod(controller, "setRotation", Q_ARG(int, number));
}
