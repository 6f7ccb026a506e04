#include "core/Log.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <memory>

namespace {

struct LogState {
    QMutex mutex;
    std::unique_ptr<QFile> file;
    Log::Tap tap;
    bool standardError = true;
};

LogState &state() {
    static LogState instance;
    return instance;
}

QString textOf(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(null)");
    return value.toString();
}

} // namespace

void Log::write(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.standardError) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    if (s.file) {
        s.file->write(bytes);
        s.file->flush();
    }
    if (s.tap)
        s.tap(line);
}

QString Log::format(const QString &pattern, const QVariantList &values) {
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype next = 0;
    auto take = [&]() -> QVariant { return values.value(next++); };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != u'%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const QStringView rest = QStringView(pattern).mid(i + 1);
        if (rest.startsWith(u'@')) {
            out += textOf(take());
            i += 1;
        } else if (rest.startsWith(u"ld")) {
            out += QString::number(take().toLongLong());
            i += 2;
        } else if (rest.startsWith(u'd')) {
            out += QString::number(take().toLongLong());
            i += 1;
        } else if (rest.startsWith(u'f')) {
            out += QString::number(take().toDouble(), 'f', 6);
            i += 1;
        } else if (rest.startsWith(u'%')) {
            out += u'%';
            i += 1;
        } else {
            out += c;
        }
    }
    return out;
}

bool Log::setFile(const QString &path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.file = std::move(file);
    return true;
}

void Log::setStandardError(bool enabled) {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.standardError = enabled;
}

void Log::setTap(Tap tap) {
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.tap = std::move(tap);
}
