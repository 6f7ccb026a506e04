#pragma once

#include <QWebEngineUrlSchemeHandler>

// Serves the application's www/ at its own origin (WwwOrigin) to the pages' profile, by WwwFile's rules.
class WwwSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    // Installs the handler on the pages' profile once.
    static void install();

    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
