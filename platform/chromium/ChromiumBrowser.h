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
    // The browser's own pixels per point. Its screencast frames come at this scale whatever the
    // emulated one: 2 draws a page sharp on a 2x display, or zoomed to 200 % on a 1x one.
    static constexpr int drawingScale = 2;
    // How often a browser lost after its start is started again in a run.
    static constexpr int restarts = 3;

    // LUMO_CHROMIUM when set, else /usr/bin/chromium, else chromium on the PATH; empty when none runs.
    static QString executable();
    // What is spawned for executable(): Debian's browser program itself rather than its launcher
    // script, whose ten helper programs cost about 20 ms of every start.
    static QString program();
    // Where executable() looked, for the message that none was found.
    static QString lookedFor();
    // "Chromium 156.0.8078.159 ..." as the installed browser names itself; empty when there is none.
    static QString installedVersion();
    // The profile folder inside a home directory.
    static QString profileDir(const QString &homeDir);
    // The browser's command line after the program.
    static QStringList arguments(const QString &profileDir);

    // A browser process and this side's ends of its pipe.
    struct Spawned {
        pid_t pid = -1;
        int readFd = -1;
        int writeFd = -1;
        // The profile folder it runs on, started again on the same one.
        QString profile;
    };
    // Spawns the run's browser. Needs no application object, so the browser starts while Qt does;
    // nothing when it could not even be spawned (the reason in *error).
    static std::optional<Spawned> spawn(const QString &homeDir, QString *error);
    // The run's browser, once the application object exists; it reports started() or failed() later.
    static ChromiumBrowser *adopt(const Spawned &spawned);
    // Both at once, where the application object exists already.
    static ChromiumBrowser *start(const QString &homeDir, QString *error);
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
    // Before started(): it did not start; after: it has gone and no restart is left. Reported once,
    // from the event loop.
    void failed(const QString &reason);

private:
    explicit ChromiumBrowser(const Spawned &spawned);
    static std::optional<Spawned> spawnIn(const QString &profile, QString *error);
    static QString outputFileIn(const QString &profile);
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
    int restartsLeft_ = restarts;
    QTimer startTimeout_;
    bool started_ = false;
    bool failed_ = false;
    bool failureTold_ = false;
    // Closing the pipe at the end of the run is no failure.
    bool ending_ = false;
    QString version_;
};
