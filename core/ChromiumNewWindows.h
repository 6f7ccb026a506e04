#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>

// Windows a page opens (window.open, a link with a target) shown as the other engine shows them: the
// location goes to the page's own view, under the navigation rules. Chromium tells each window a page
// asks for (Page.windowOpen, whether or not its popup blocker let it open); one that did open is a
// target of its own (Target.targetCreated with the page as its opener), and is closed.
class ChromiumNewWindows {
public:
    // Sends a command to the browser itself.
    using BrowserCommand = std::function<void(const QString &method, const QJsonObject &params)>;
    using Open = std::function<void(const QUrl &url)>;

    ChromiumNewWindows(BrowserCommand command, Open open);

    // The command in the page's session that makes new targets known to it.
    static QString discoverMethod() { return QStringLiteral("Target.setDiscoverTargets"); }
    static QJsonObject discoverSettings() { return {{QStringLiteral("discover"), true}}; }

    // Page.windowOpen in the page's session.
    void windowOpened(const QJsonObject &params);
    // Target.targetCreated in the page's session; pageTargetId is the page's own target.
    void targetCreated(const QJsonObject &params, const QString &pageTargetId);

private:
    BrowserCommand command_;
    Open open_;
};
