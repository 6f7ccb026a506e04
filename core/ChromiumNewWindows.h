#pragma once

#include <QJsonObject>
#include <QUrl>

#include <functional>

// Windows a page opens (window.open, a link with a target) shown as the other engine shows them: the
// location goes to the page's own view, under the navigation rules. The page's window.open makes no
// window: a script at each document's creation hands its location over a binding. For the rest
// (links and forms with a target) Chromium tells each window a page asks for (Page.windowOpen,
// whether or not its popup blocker let it open), and the window it made for one that did open is
// closed before it sends a request (ChromiumWindowHold).
class ChromiumNewWindows {
public:
    using Open = std::function<void(const QUrl &url)>;

    // The binding the page's window.open calls with the location, and the script that makes it so.
    static constexpr char bindingName[] = "__lumoWindowOpen";
    static const QString &pageScript();

    explicit ChromiumNewWindows(Open open);

    // Page.windowOpen in the page's session.
    void windowOpened(const QJsonObject &params);
    // The page's window.open, with the location it resolved.
    void openedByPage(const QString &url);

private:
    Open open_;
};
