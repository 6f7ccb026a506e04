#pragma once

#include "core/AccessList.h"

#include <QHash>
#include <QJsonObject>
#include <QUrl>

#include <functional>

// A page's requests as Chromium pauses them (Fetch.requestPaused): the navigation rules decide the
// page's documents, the application's files are served at WwwOrigin's https spelling by WwwFile's
// rules, and scripts' calls to other hosts are held to the access list.
class ChromiumRequestInterceptor {
public:
    // Sends a command in the page's session.
    using Command = std::function<void(const QString &method, const QJsonObject &params)>;
    using NavigationRule = std::function<bool(const QUrl &url)>;
    // A document of the page the navigation rules refused: the page stays as it was.
    using Refused = std::function<void(const QUrl &url)>;

    ChromiumRequestInterceptor(Command command, NavigationRule allowsNavigation, Refused refused);

    // The parameters of Fetch.enable: the requests that are paused for requestPaused.
    static QJsonObject fetchSettings();
    // A document given as text, served once at its location.
    void serveHtmlOnce(const QUrl &location, const QString &html);
    // pageFrameId is the page's main frame; pageUrl names the page in the log of a missing file.
    void requestPaused(const QJsonObject &params, const QString &pageFrameId, const QUrl &pageUrl);

private:
    void serveFile(const QString &requestId, const QUrl &url, const QString &resourceType,
                   const QUrl &pageUrl);
    void fulfill(const QString &requestId, int status, const QByteArray &mimeType, const QByteArray &body);
    void fail(const QString &requestId, const QString &errorReason);

    Command command_;
    NavigationRule allowsNavigation_;
    Refused refused_;
    // The hosts a page's scripts may call, as on the other engine.
    AccessList accessList_;
    // Documents given as text (loadHtml), served once at their location.
    QHash<QUrl, QString> htmlAt_;
};
