#pragma once

#include "platform/chromium/DevToolsClient.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

#include <sys/types.h>

// The one Chromium of a run (the Debian package chromium), headless, driven over its DevTools pipe
// (file descriptors 3 and 4, no port). Its profile lives in the application's home, so storage
// outlives a run; the browser ends when the pipe closes, so it never outlives lumo-debug.
class ChromiumBrowser : public QObject {
    Q_OBJECT
public:
    // How long the browser has to answer its first command before the start counts as failed.
    static constexpr int startTimeoutMs = 20000;
    // How often a browser lost after its start is started again in a run.
    static constexpr int restarts = 3;

    // LUMO_CHROMIUM when set, else /usr/bin/chromium, else chromium on the PATH; empty when none runs.
    static QString executable();
    // Where executable() looked, for the message that none was found.
    static QString lookedFor();
    // "Chromium 156.0.8078.159 ..." as the installed browser names itself; empty when there is none.
    static QString installedVersion();
    // The profile folder inside a home directory.
    static QString profileDir(const QString &homeDir);
    // The browser's command line after the program; inspectorPort 0 for none.
    static QStringList arguments(const QString &profileDir, int inspectorPort);

    // Starts the run's browser, with its inspector on 127.0.0.1 at inspectorPort unless that is 0; it
    // reports started() or failed() later. Nothing when it could not even be spawned (the reason in *error).
    static ChromiumBrowser *start(const QString &homeDir, int inspectorPort, QString *error);
    // The run's browser, or nothing on the QtWebEngine engine.
    static ChromiumBrowser *shared();

    ~ChromiumBrowser() override;

    DevToolsClient &client() { return *client_; }
    bool isStarted() const { return started_; }
    // failed() has been told.
    bool hasFailed() const { return failureTold_; }
    QString version() const { return version_; }
    // Where the browser's own output goes.
    QString outputFile() const { return outputFile_; }

signals:
    // At the start, and again after each restart.
    void started(const QString &version);
    // It had started and has gone: it is started again (its client tells reopened()).
    void lost(const QString &reason);
    // Before started(): it did not start; after: it has gone and no restart is left. Reported once.
    void failed(const QString &reason);

private:
    struct Spawned {
        pid_t pid;
        int readFd;
        int writeFd;
    };
    static std::optional<Spawned> spawn(const QString &profile, int inspectorPort, QString *error);
    static QString outputFileIn(const QString &profile);
    ChromiumBrowser(const Spawned &spawned, const QString &profile, int inspectorPort);
    void askVersion();
    void fail(const QString &reason);
    void tellFailure(const QString &reason);
    void restart();
    void reap();
    QString lastOutputLine() const;
    void end();

    pid_t pid_ = -1;
    DevToolsClient *client_ = nullptr;
    QString outputFile_;
    QString profile_;
    int inspectorPort_ = 0;
    int restartsLeft_ = restarts;
    QTimer startTimeout_;
    bool started_ = false;
    bool constructed_ = false;
    bool failed_ = false;
    bool failureTold_ = false;
    // Closing the pipe at the end of the run is no failure.
    bool ending_ = false;
    QString version_;
};
