#pragma once

#include <QWebEngineUrlSchemeHandler>

// Serves the application's www/ at its own origin (WwwOrigin) to the pages' profile: the file a
// location names, a folder's index.html, the start page's document for a route (AppRoutes);
// nothing outside www/.
class WwwSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    // Installs the handler on the pages' profile once.
    static void install();

    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    static QByteArray mimeType(const QString &path);
};
