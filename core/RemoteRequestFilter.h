#pragma once

#include "core/AccessList.h"

#include <QWebEngineUrlRequestInterceptor>

// Pages loaded from the application's own files may call servers with fetch() and XMLHttpRequest, as
// hybrid pages expect; such calls (from any page) reach only the allowed hosts. A call to any other
// host is blocked and logged. Images, scripts, styles and frames are left to the navigation rules.
// Absolute paths of a page from www/ are read against www/ (WwwRootPaths); a local file that a
// page asks for and that does not exist is logged with the page that asked. A page of www/ opened
// by its file location is sent to the application's origin.
class RemoteRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    // Installs the filter on the pages' profile once, with the configuration's allowed hosts.
    static void install();

    // The log line for a file of www/ that a page asked for and that does not exist; resourceName
    // such as "The script".
    static void logMissingFile(const QString &resourceName, const QUrl &page, const QUrl &file);

    // Whether the access list refuses a script's call (fetch, XMLHttpRequest, a beacon) to url; a
    // refusal is logged.
    static bool refusesScriptCall(const AccessList &accessList, const QUrl &url);

    explicit RemoteRequestFilter(AccessList accessList, QObject *parent = nullptr);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    static bool redirectToOrigin(QWebEngineUrlRequestInfo &info);
    static bool redirectIntoWww(QWebEngineUrlRequestInfo &info);
    static bool reportMissingFile(QWebEngineUrlRequestInfo &info);

    AccessList accessList_;
};
