#pragma once

#include "platform/chromium/DevToolsClient.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <sys/types.h>

// The one Chromium of a run (the Debian package chromium), headless, driven over its DevTools pipe
// (file descriptors 3 and 4, no port). Its profile lives in the application's home, so storage
// outlives a run; the browser ends when the pipe closes, so it never outlives lumo-debug.
class ChromiumBrowser : public QObject {
    Q_OBJECT
public:
    // How long the browser has to answer its first command before the start counts as failed.
    static constexpr int startTimeoutMs = 20000;
    // The browser's own pixels per point. Its screencast frames come at this scale whatever the
    // emulated one: 2 draws a page sharp on a 2x display, or zoomed to 200 % on a 1x one.
    static constexpr int drawingScale = 2;

    // LUMO_CHROMIUM when set, else /usr/bin/chromium, else chromium on the PATH; empty when none runs.
    static QString executable();
    // Where executable() looked, for the message that none was found.
    static QString lookedFor();
    // "Chromium 156.0.8078.159 ..." as the installed browser names itself; empty when there is none.
    static QString installedVersion();
    // The profile folder inside a home directory.
    static QString profileDir(const QString &homeDir);
    // The browser's command line after the program.
    static QStringList arguments(const QString &profileDir);

    // Starts the run's browser; it reports started() or failed() later. Nothing when it could not
    // even be spawned (the reason in *error).
    static ChromiumBrowser *start(const QString &homeDir, QString *error);
    // The run's browser, or nothing on the QtWebEngine engine.
    static ChromiumBrowser *shared();

    ~ChromiumBrowser() override;

    DevToolsClient &client() { return *client_; }
    bool isStarted() const { return started_; }
    QString version() const { return version_; }

signals:
    void started(const QString &version);
    // Before started(): it did not start; after: it has gone. Reported once, from the event loop.
    void failed(const QString &reason);

private:
    ChromiumBrowser(pid_t pid, int readFd, int writeFd, QString outputFile);
    void askVersion();
    void fail(const QString &reason);
    QString lastOutputLine() const;
    void end();

    pid_t pid_ = -1;
    DevToolsClient *client_ = nullptr;
    QString outputFile_;
    QTimer startTimeout_;
    bool started_ = false;
    bool failed_ = false;
    // Closing the pipe at the end of the run is no failure.
    bool ending_ = false;
    QString version_;
};
