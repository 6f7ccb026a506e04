#include "core/LumoPlugin.h"

#include "core/LumoViewController.h"

LumoViewController *LumoPlugin::lumoViewController() const {
    return qobject_cast<LumoViewController *>(viewController());
}

LumoCoreViewController *LumoPlugin::lumoCoreVC() const {
    LumoViewController *page = lumoViewController();
    return page ? page->lumoCore() : nullptr;
}
