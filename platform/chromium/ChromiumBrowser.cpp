#include "platform/chromium/ChromiumBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char systemChromium[] = "/usr/bin/chromium";
// What Debian's launcher script at systemChromium runs.
const char debianBrowserProgram[] = "/usr/lib/chromium/chromium";
// Below this much free space in /dev/shm, Debian's launcher has the browser keep its shared memory in
// /tmp (its /etc/chromium.d/dev-shm); the program run without the launcher is told the same.
constexpr unsigned long long minimumSharedMemoryBytes = 4080218931ULL;
// The browser's own descriptors for the pipe: it reads commands from 3 and writes to 4.
constexpr int browserReadsFd = 3;
constexpr int browserWritesFd = 4;
// Above the descriptors that the child's dup2 targets, so that no move overwrites another.
constexpr int firstSafeFd = 10;

ChromiumBrowser *&sharedBrowser() {
    static ChromiumBrowser *browser = nullptr;
    return browser;
}

bool isExecutable(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

struct Pipe {
    int read = -1;
    int write = -1;
};

std::optional<Pipe> makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    return Pipe{fds[0], fds[1]};
}

bool sharedMemoryIsSmall() {
    struct statvfs shm {};
    if (::statvfs("/dev/shm", &shm) != 0)
        return true;
    return static_cast<unsigned long long>(shm.f_bavail) * shm.f_frsize < minimumSharedMemoryBytes;
}

int movedHigh(int fd) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, firstSafeFd);
    ::close(fd);
    return moved;
}

} // namespace

QString ChromiumBrowser::executable() {
    if (qEnvironmentVariableIsSet("LUMO_CHROMIUM")) {
        const QString given = qEnvironmentVariable("LUMO_CHROMIUM");
        return isExecutable(given) ? given : QString();
    }
    if (isExecutable(QString::fromLatin1(systemChromium)))
        return QString::fromLatin1(systemChromium);
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

QString ChromiumBrowser::program() {
    const QString found = executable();
    if (found == QLatin1String(systemChromium) && isExecutable(QString::fromLatin1(debianBrowserProgram)))
        return QString::fromLatin1(debianBrowserProgram);
    return found;
}

QString ChromiumBrowser::lookedFor() {
    if (qEnvironmentVariableIsSet("LUMO_CHROMIUM"))
        return QStringLiteral("LUMO_CHROMIUM=%1 is no executable file")
            .arg(qEnvironmentVariable("LUMO_CHROMIUM"));
    return QStringLiteral("neither %1 nor chromium on the PATH").arg(QString::fromLatin1(systemChromium));
}

QString ChromiumBrowser::installedVersion() {
    const QString program = executable();
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, {QStringLiteral("--version")});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), 0, 0);
}

QString ChromiumBrowser::profileDir(const QString &homeDir) {
    return homeDir + QStringLiteral("/Library/Chromium");
}

QStringList ChromiumBrowser::arguments(const QString &profileDir) {
    QStringList arguments{
        QStringLiteral("--headless"),
        QStringLiteral("--remote-debugging-pipe"),
        QStringLiteral("--user-data-dir=") + profileDir,
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--password-store=basic"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--mute-audio"),
        // Headless preloads two omnibox renderers that no page of ours uses, and keeps a spare one.
        QStringLiteral(
            "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup,SpareRendererForSitePerProcess"),
        // No first tab (pages are targets of ours): one renderer less, about 7 MB.
        QStringLiteral("--no-startup-window"),
        // The GPU work inside the browser process, as QtWebEngine keeps it: one process less, about 4 MB.
        QStringLiteral("--in-process-gpu"),
        // The pixels pages are drawn at for the window (the page's own ratio is emulated apart).
        QStringLiteral("--force-device-scale-factor=%1").arg(drawingScale),
        // The network and storage services start directly instead of from a zygote of their own: one
        // process less, about 15 MB.
        QStringLiteral("--no-unsandboxed-zygote"),
    };
    if (program() == QLatin1String(debianBrowserProgram) && sharedMemoryIsSmall())
        arguments << QStringLiteral("--disable-dev-shm-usage");
    // The sandbox refuses to run as root.
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    return arguments;
}

std::optional<ChromiumBrowser::Spawned> ChromiumBrowser::spawn(const QString &homeDir, QString *error) {
    return spawnIn(profileDir(homeDir), error);
}

std::optional<ChromiumBrowser::Spawned> ChromiumBrowser::spawnIn(const QString &profile, QString *error) {
    const QString program = ChromiumBrowser::program();
    if (program.isEmpty() || !QDir().mkpath(profile)) {
        *error = program.isEmpty() ? QStringLiteral("no Chromium found (%1)").arg(lookedFor())
                                   : QStringLiteral("the profile folder %1 cannot be made").arg(profile);
        return std::nullopt;
    }
    // A write to a browser that has gone must fail, not end lumo-debug.
    std::signal(SIGPIPE, SIG_IGN);
    const auto commands = makePipe();
    const auto replies = makePipe();
    if (!commands || !replies) {
        *error = QStringLiteral("no pipe could be made");
        return std::nullopt;
    }
    const int childReads = movedHigh(commands->read);
    const int childWrites = movedHigh(replies->write);
    const QByteArray output = QFile::encodeName(outputFileIn(profile));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childReads, browserReadsFd);
    posix_spawn_file_actions_adddup2(&actions, childWrites, browserWritesFd);

    const QByteArray programName = QFile::encodeName(program);
    QList<QByteArray> texts{programName};
    for (const QString &argument : arguments(profile))
        texts << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, programName.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(childReads);
    ::close(childWrites);
    if (spawned != 0) {
        ::close(commands->write);
        ::close(replies->read);
        *error = QStringLiteral("%1 could not be run (%2)")
                     .arg(program, QString::fromLocal8Bit(strerror(spawned)));
        return std::nullopt;
    }
    return Spawned{pid, replies->read, commands->write, profile};
}

QString ChromiumBrowser::outputFileIn(const QString &profile) {
    return QDir(profile).filePath(QStringLiteral("output.txt"));
}

ChromiumBrowser *ChromiumBrowser::adopt(const Spawned &spawned) {
    delete sharedBrowser();
    sharedBrowser() = new ChromiumBrowser(spawned);
    return sharedBrowser();
}

ChromiumBrowser *ChromiumBrowser::start(const QString &homeDir, QString *error) {
    const std::optional<Spawned> spawned = spawn(homeDir, error);
    return spawned ? adopt(*spawned) : nullptr;
}

ChromiumBrowser *ChromiumBrowser::shared() {
    return sharedBrowser();
}

ChromiumBrowser::ChromiumBrowser(const Spawned &spawned)
    : pid_(spawned.pid), client_(new DevToolsClient(spawned.readFd, spawned.writeFd, this)),
      outputFile_(outputFileIn(spawned.profile)), profile_(spawned.profile) {
    connect(client_, &DevToolsClient::closed, this, [this] { fail(QStringLiteral("its pipe closed")); });
    connect(client_, &DevToolsClient::faultReceived, this, [this](const QString &fault) {
        if (!started_)
            fail(QStringLiteral("it answered no protocol message: %1").arg(fault));
    });
    startTimeout_.setSingleShot(true);
    startTimeout_.setInterval(startTimeoutMs);
    connect(&startTimeout_, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("it did not answer within %1 s").arg(startTimeoutMs / 1000)); });
    startTimeout_.start();
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ChromiumBrowser::end);
    askVersion();
}

ChromiumBrowser::~ChromiumBrowser() {
    end();
    if (sharedBrowser() == this)
        sharedBrowser() = nullptr;
}

void ChromiumBrowser::askVersion() {
    client_->send(QStringLiteral("Browser.getVersion"), {}, {},
                  [this](const QJsonObject &result, const QString &error) {
                      if (!error.isEmpty()) {
                          fail(QStringLiteral("Browser.getVersion failed: %1").arg(error));
                          return;
                      }
                      const QString product = result.value(QStringLiteral("product")).toString();
                      if (product.isEmpty()) {
                          fail(QStringLiteral("Browser.getVersion named no product"));
                          return;
                      }
                      startTimeout_.stop();
                      started_ = true;
                      version_ = product;
                      emit started(version_);
                  });
}

void ChromiumBrowser::fail(const QString &reason) {
    if (failed_ || ending_)
        return;
    failed_ = true;
    startTimeout_.stop();
    const QString output = lastOutputLine();
    const QString told =
        output.isEmpty() ? reason : QStringLiteral("%1; its last output: %2").arg(reason, output);
    if (!started_ || restartsLeft_ == 0) {
        // From the event loop, once it runs: a browser already gone fails the first write, inside
        // adopt(), and its failure must reach those who connect once adopt() has returned.
        QTimer::singleShot(0, this, [this, told] { tellFailure(told); });
        return;
    }
    --restartsLeft_;
    emit lost(told);
    // Not inside the closing client's own signal: its waiting commands are answered first.
    QTimer::singleShot(0, this, &ChromiumBrowser::restart);
}

void ChromiumBrowser::tellFailure(const QString &reason) {
    failureTold_ = true;
    emit failed(reason);
}

// The same browser again, on the same profile; the client takes its pipe, and the pages, told by
// the client, make themselves anew.
void ChromiumBrowser::restart() {
    if (ending_)
        return;
    reap();
    started_ = false;
    failed_ = false;
    QString error;
    const std::optional<Spawned> spawned = spawnIn(profile_, &error);
    if (!spawned) {
        failed_ = true;
        tellFailure(error);
        return;
    }
    pid_ = spawned->pid;
    startTimeout_.start();
    client_->reopen(spawned->readFd, spawned->writeFd);
    askVersion();
}

// A browser that has gone is waited for; one that lingers is killed.
void ChromiumBrowser::reap() {
    if (pid_ <= 0)
        return;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

QString ChromiumBrowser::lastOutputLine() const {
    QFile file(outputFile_);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const qint64 tail = 2048;
    if (file.size() > tail)
        file.seek(file.size() - tail);
    const QStringList lines =
        QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.constLast().trimmed();
}

// The browser ends by itself once its pipe closes; one that does not is killed after a while, and
// one that never answered at once.
void ChromiumBrowser::end() {
    if (pid_ <= 0)
        return;
    ending_ = true;
    client_->close();
    const int graceMs = started_ ? 3000 : 0;
    for (int waited = 0; waited < graceMs; waited += 20) {
        if (::waitpid(pid_, nullptr, WNOHANG) != 0) {
            pid_ = -1;
            return;
        }
        ::usleep(20 * 1000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
