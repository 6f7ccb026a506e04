/*
 * Translates a page's orientation text into a number and invokes setRotation by name on the page
 * controller, if it has such a method.
 */
#include "plugins/device/CDVRotation.h"

#include "core/Log.h"
#include "core/LumoCoreViewController.h"

#include <QMetaObject>

namespace {

const bool registered = PluginRegistry::add<CDVRotation>(QStringLiteral("Rotation"),
                                                         {{"setRotation", &CDVRotation::setRotation}});

} // namespace

void CDVRotation::setRotation(const PluginCommand &command) {
    const Argument<QString> orientation = command.text(0);
    if (!orientation) {
        Log::write(QStringLiteral("setRotation: the orientation must be a text; nothing was done."));
        return;
    }
    // The comparison is exact and case-sensitive: "portrait" gives 1, while "Portrait" gives 3.
    const int number = *orientation == QLatin1String("portrait") ? portrait : landscape;
    LumoCoreViewController *controller = lumoCoreVC();
    // Looked up first: invoking an operation the controller lacks would warn.
    if (!controller || controller->metaObject()->indexOfMethod("setRotation(int)") < 0)
        return;
    // Q_ARG must stay an int to match the signature looked up above.
    QMetaObject::invokeMethod(controller, "setRotation", Q_ARG(int, number));
}
