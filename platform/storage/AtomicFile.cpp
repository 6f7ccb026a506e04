#include "platform/storage/AtomicFile.h"

#include <QSaveFile>

// The system names its reason only for a write that wrote nothing: a short write (the disk filled
// up part way) is followed by one for the rest, which fails with it. The reason is read before
// commit(), since closing the file clears it to "Unknown error".
std::optional<QString> AtomicFile::replace(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            file.commit(); // removes the unfinished copy
            return reason;
        }
        done += written;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
