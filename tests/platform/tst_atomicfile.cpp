// A file replaced in one step: a failed write keeps the old content and gives the system's reason.
#include "platform/storage/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// A file that can't be opened reads as empty, so the comparisons with "new" and "old" below also
// fail when the file is gone.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class AtomicFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void replacesTheContent() {
        const QString path = dir_.filePath(QStringLiteral("a.txt"));
        QCOMPARE(AtomicFile::replace(path, "old"), std::nullopt);
        QCOMPARE(AtomicFile::replace(path, "new"), std::nullopt);
        QCOMPARE(readFile(path), QByteArray("new"));
    }

    // A file-size limit fails the write the way a full disk does, inside the writing process.
    void failedWriteGivesTheSystemsReason() {
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("limited")));
        const QString path = dir_.filePath(QStringLiteral("limited/limited.txt"));
        QCOMPARE(AtomicFile::replace(path, "old"), std::nullopt);
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        // Just the soft limit drops, so the process may raise it again. 64 * 1024 = 65536 bytes
        // can't fit in 1024.
        limited.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const std::optional<QString> reason = AtomicFile::replace(path, QByteArray(64 * 1024, 'x'));
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the limit on for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(reason);
        QCOMPARE(*reason, QString::fromLocal8Bit(strerror(EFBIG)));
        QCOMPARE(readFile(path), QByteArray("old"));
        // The test has a folder to itself, so a temporary file left by the failed write would show
        // up here.
        QCOMPARE(QDir(dir_.filePath(QStringLiteral("limited"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("limited.txt")});
    }

    void missingFolderIsNamed() {
        const std::optional<QString> reason =
            AtomicFile::replace(dir_.filePath(QStringLiteral("no/such/a.txt")), "x");
        QVERIFY(reason);
        QVERIFY(!reason->isEmpty());
        // "Unknown error" is Qt's text for a device that has recorded no error.
        QVERIFY(*reason != QStringLiteral("Unknown error"));
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_atomicfile.moc"
