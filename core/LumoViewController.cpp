/*
 * Hides the status bar when a page's settings ask for it, and keeps the link to the controller
 * holding the page, which reads null once that controller is destroyed.
 */
#include "core/LumoViewController.h"

#include "core/LumoCoreViewController.h"
#include "platform/views/DeviceScreen.h"

LumoCoreViewController *LumoViewController::lumoCore() const {
    return lumoCore_;
}

void LumoViewController::setLumoCore(LumoCoreViewController *core) {
    lumoCore_ = core;
}

void LumoViewController::viewDidLoad() {
    const auto hide = settings().constFind(QStringLiteral("HideStatusBar"));
    if (hide != settings().constEnd() && settingReadsTrue(*hide))
        if (DeviceScreen *screen = DeviceScreen::main())
            screen->setStatusBarHidden(true);
}

bool LumoViewController::settingReadsTrue(const QString &text) {
    // For example, " -01" passes the blank, the sign and the zero and reads true at 1, while "000"
    // runs out of characters and "0.5" stops at the point, so both read false.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}
