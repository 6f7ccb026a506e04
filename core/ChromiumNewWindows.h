#pragma once

#include <QJsonObject>
#include <QUrl>

#include <functional>

// Windows a page opens (window.open, a link with a target) shown as the other engine shows them: the
// location goes to the page's own view, under the navigation rules. Chromium tells each window a page
// asks for (Page.windowOpen, whether or not its popup blocker let it open); the window it made for
// one that did open is closed before it sends a request (ChromiumWindowHold).
class ChromiumNewWindows {
public:
    using Open = std::function<void(const QUrl &url)>;

    explicit ChromiumNewWindows(Open open);

    // Page.windowOpen in the page's session.
    void windowOpened(const QJsonObject &params);

private:
    Open open_;
};
