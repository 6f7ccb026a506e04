#pragma once

#include "core/LumoPlugin.h"

#include <QUrl>

#include <optional>

// Navigation between pages: opens a page on top of the stack with parameters, goes back with a
// script for the page below, reloads, and tells the current parameters and the page's location.
class CDVPage : public LumoPlugin {
    Q_OBJECT
public:
    // 0: {"url", "slideType" (optional), "params" (optional)}; answers nothing.
    void loadUrl(const PluginCommand &command);
    // 0: script for the page below, or null; answers nothing.
    void back(const PluginCommand &command);
    // Reloads this page; answers nothing.
    void refresh(const PluginCommand &command);
    // OK: JSON text of the top page's parameters, or "{}".
    void getPageParams(const PluginCommand &command);
    // OK: the location of this page's document.
    void getCurrentUri(const PluginCommand &command);

    static inline const QString openedPageAppId = QStringLiteral("zkapp");
    static inline const QString defaultSlideType = QStringLiteral("left");

private:
    void leaveOutsidePageController();
    void forgetLocation();

    // The page's location as last answered, until its address changes or a load starts: finding it
    // checks the canonical paths of www/ and of the page (a readlink for every part of both), and
    // pages ask for it thousands of times in a row.
    struct Location {
        QUrl url;
        QString wwwDir;
        QString text;
    };
    std::optional<Location> location_;
};
